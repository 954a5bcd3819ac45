#pragma once

#include <memory>

#include "io/event_pump.h"
#include "io/output_document.h"
#include "scan/byte_scan.h"

namespace lumvex {

// Documents that hand control to the window between the calls into Word of one append.
//
// Text reaches Word in as few calls as Word is known to take it correctly: a run without
// NUL in one call, but every NUL in a call of its own, since Word's documentation of
// InsertAfter says nothing about NULs inside a string. A batch rich in NULs therefore costs
// one call per NUL, and the scan's own event passes, between batches, would leave the
// window deaf for minutes. So between two such calls, once the scan's interval has passed
// on the steady clock, the window's events are passed here.
//
// Once an event pass says that the program ends, no more text goes to Word (it will be
// told to quit) and the document is never shown; the scan stops at its own next pass,
// which the ending pump answers the same way.
class EventPassingDocuments final : public DocumentFactory {
  public:
    // `pacing` is read at every append, so a window can change it between scans.
    EventPassingDocuments(DocumentFactory& factory, EventPump& pump, const ScanPacing& pacing)
        : factory(factory), pump(pump), pacing(pacing) {}

    CreatedDocument createDocument() override;

  private:
    DocumentFactory& factory;
    EventPump& pump;
    const ScanPacing& pacing;
};

}  // namespace lumvex
