#pragma once

#include "dispatch_object.h"

// The stand-in's application object, the root of everything the back end reaches.
DispatchObject* newApplication(FakeWordState& state);
