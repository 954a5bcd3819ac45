#pragma once

namespace lumvex {

// A live view of the three switches of the main window. Every read returns the
// state at the moment of the read; readers never keep a copy across an event pass.
class ExtractOptions {
  public:
    virtual ~ExtractOptions() = default;

    // "Header entfernen": skip the first 1536 bytes.
    virtual bool removeHeader() const = 0;
    // "Footer entfernen": stop at the first NUL byte found after the first read.
    virtual bool removeFooter() const = 0;
    // "Nur lesbaren Text filtern": keep only 9, 10, 13 and 32..255.
    virtual bool readableOnly() const = 0;
};

// Switches that change only when somebody assigns them: the command line and tests.
class FixedOptions final : public ExtractOptions {
  public:
    FixedOptions() = default;
    FixedOptions(bool header, bool footer, bool readable)
        : removeHeaderOn(header), removeFooterOn(footer), readableOnlyOn(readable) {}

    bool removeHeader() const override { return removeHeaderOn; }
    bool removeFooter() const override { return removeFooterOn; }
    bool readableOnly() const override { return readableOnlyOn; }

    // The window's start-up state: all three on.
    bool removeHeaderOn = true;
    bool removeFooterOn = true;
    bool readableOnlyOn = true;
};

}  // namespace lumvex
