#include "win32/word/word_document.h"

#include "win32/word/com_failure_text.h"
#include "win32/word/com_ptr.h"
#include "win32/word/dispatch_call.h"
#include "win32/word/insert_pieces.h"
#include "win32/word/quit_from_elsewhere.h"

namespace lumvex {
namespace {

constexpr char kStartFailed[] = "Microsoft Word konnte nicht gestartet werden.";
constexpr char kPrepareFailed[] = "Microsoft Word konnte kein neues Dokument anlegen.";
constexpr char kAppendFailed[] = "Der Text konnte nicht an Microsoft Word \u00FCbergeben werden.";
constexpr char kRevealFailed[] = "Microsoft Word konnte nicht angezeigt werden.";

// The headline for the user in front of the detail that the failed call gave.
Status headed(const char* headline, const Status& status) {
    if (status) {
        return status;
    }
    return Error{
        ErrorCode::DocumentFailed, {}, std::string(headline) + " " + status.error().reason};
}

Error startFailed(HRESULT result) {
    return Error{ErrorCode::DocumentFailed,
                 {},
                 std::string(kStartFailed) + " " + describeComFailure(result) + "."};
}

// A string for Word could not be made.
Error outOfMemory() {
    return Error{ErrorCode::DocumentFailed, {}, describeComFailure(E_OUTOFMEMORY) + "."};
}

class WordDocument final : public OutputDocument {
  public:
    WordDocument(ComPtr<IDispatch> application, std::size_t pieceUnits)
        : wordApp(std::move(application)), quitter(*wordApp.get()), pieceUnits(pieceUnits) {}

    ~WordDocument() override {
        // A Word that the user never saw would linger invisibly: end it, dropping the
        // document, also when this happens inside the end of the session. A revealed one
        // belongs to the user and gets no further call.
        if (!revealed && wordApp) {
            quitter.quit(*wordApp.get());
        }
    }
    WordDocument(const WordDocument&) = delete;
    WordDocument& operator=(const WordDocument&) = delete;

    Status prepare() {
        auto const hidden = UniqueVariant::boolean(false);
        if (auto status = invoke(*wordApp.get(), L"Visible", CallKind::Put, {&hidden}); !status) {
            return status;
        }
        ComPtr<IDispatch> documents;
        if (auto status =
                invokeForObject(*wordApp.get(), L"Documents", CallKind::Get, {}, documents);
            !status) {
            return status;
        }
        // Both optional arguments left out: no arguments at all, as late binding omits them.
        if (auto status = invokeForObject(*documents.get(), L"Add", CallKind::Method, {}, wordDoku);
            !status) {
            return status;
        }
        ComPtr<IDispatch> bookmarks;
        if (auto status =
                invokeForObject(*wordDoku.get(), L"Bookmarks", CallKind::Get, {}, bookmarks);
            !status) {
            return status;
        }
        ComPtr<IDispatch> endOfDocument;
        auto const name = UniqueVariant::text(u"\\endofdoc");
        if (!name.holdsText()) {
            return outOfMemory();
        }
        if (auto status = invokeForObject(*bookmarks.get(), L"Item", CallKind::Method, {&name},
                                          endOfDocument);
            !status) {
            return status;
        }
        if (auto status =
                invokeForObject(*endOfDocument.get(), L"Range", CallKind::Get, {}, dokuEnde);
            !status) {
            return status;
        }
        if (auto status = dispatchIdOf(*dokuEnde.get(), L"InsertAfter", insertAfterId); !status) {
            return status;
        }
        return invoke(*dokuEnde.get(), L"InsertParagraphAfter", CallKind::Method);
    }

    Status append(std::u16string_view text) override {
        while (!text.empty()) {
            auto const length = nextInsertPiece(text, pieceUnits);
            auto const piece = UniqueVariant::text(text.substr(0, length));
            if (!piece.holdsText()) {
                return headed(kAppendFailed, outOfMemory());
            }
            if (auto status = invokeById(*dokuEnde.get(), insertAfterId, L"InsertAfter",
                                         CallKind::Method, {&piece});
                !status) {
                return headed(kAppendFailed, status);
            }
            text.remove_prefix(length);
        }
        return Status::success();
    }

    // Word takes text through InsertAfter only: no room in its storage, no bytes.
    std::span<char16_t> roomAtEnd(std::size_t /*count*/) override { return {}; }
    Status appendWritten(std::size_t /*written*/) override { return Status::success(); }
    void expectMore(std::size_t /*units*/) override {}
    std::span<std::uint8_t> byteRoomAtEnd(std::size_t /*count*/) override { return {}; }
    Status appendWrittenBytes(std::size_t /*written*/) override { return Status::success(); }
    void expectMoreBytes(std::size_t /*bytes*/) override {}

    // Word proposes its own folder for saving; the window says how the reading went in a
    // message box of its own; salvage is offered on Linux only.
    void setSource(const std::filesystem::path& /*file*/) override {}
    void showNote(const std::string& /*text*/) override {}
    void offerSalvage(std::function<void()> /*salvage*/) override {}

    Status reveal() override {
        auto const shown = UniqueVariant::boolean(true);
        if (auto status = invoke(*wordApp.get(), L"Visible", CallKind::Put, {&shown}); !status) {
            return headed(kRevealFailed, status);
        }
        revealed = true;
        return Status::success();
    }

  private:
    // Released in reverse order: the range, the document, then the application.
    ComPtr<IDispatch> wordApp;
    QuitFromElsewhere quitter;
    ComPtr<IDispatch> wordDoku;
    ComPtr<IDispatch> dokuEnde;
    DISPID insertAfterId = DISPID_UNKNOWN;
    std::size_t pieceUnits;
    bool revealed = false;
};

}  // namespace

CreatedDocument WordDokuAnlegen(const ComApartment& apartment, const WordStartOptions& options) {
    if (!apartment.usable()) {
        return {nullptr, startFailed(apartment.result())};
    }
    CLSID classId{};
    if (HRESULT const found = ::CLSIDFromProgID(options.progId.c_str(), &classId); FAILED(found)) {
        return {nullptr, startFailed(found)};
    }
    ComPtr<IDispatch> application;
    if (HRESULT const created =
            ::CoCreateInstance(classId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                               reinterpret_cast<void**>(application.put()));
        FAILED(created)) {
        return {nullptr, startFailed(created)};
    }
    // From here on a failure destroys the document, which ends the hidden Word again.
    auto document = std::make_unique<WordDocument>(std::move(application), options.pieceUnits);
    if (auto status = document->prepare(); !status) {
        return {nullptr, headed(kPrepareFailed, status)};
    }
    return {std::move(document), Status::success()};
}

}  // namespace lumvex
