#pragma once

// Resource numbers shared by the resource script and the code that loads them.
#define LUMVEX_ICON 1
#define LUMVEX_PICTURE 101
