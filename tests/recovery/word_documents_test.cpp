// Word 97 documents made at test time by the office suite from texts that the test knows,
// salvaged intact and after damage. The recall is the share of the known words found in
// order in what comes out (longest common subsequence over words).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "recovery/character_classes.h"
#include "recovery_test_support.h"
#include "reference_utf8.h"

namespace lumvex::testing {
namespace {

namespace fs = std::filesystem;

struct Sample {
    const char* name;
    std::vector<std::u16string> paragraphs;
    std::vector<std::vector<std::u16string>> table;  // rows of cells, after the paragraphs
};

std::vector<Sample> baseSamples() {
    return {
        {"deutsch",
         {u"Die Größe der Straße hängt davon ab, wie viele Fahrzeuge täglich über die Brücke "
          u"fahren müssen. Übermäßiger Verkehr führt zu Staus.",
          u"Im Frühjahr beginnen die Arbeiten am südlichen Ufer; die Bürger wurden schon im "
          u"Oktober über die Änderungen informiert.",
          u"Weißwürste, Käsespätzle und Äpfel gehören für viele zum Frühstück."},
         {}},
        {"polski",
         {u"Zażółć gęślą jaźń. Wśród pól i łąk płynęła rzeka, a źródło jej było daleko w "
          u"górach.",
          u"Łódź, Kraków i Gdańsk są dużymi miastami; każde z nich ma swoją historię i "
          u"piękne zabytki.",
          u"Pójdźże, kiń tę chmurność w głąb flaszy!"},
         {}},
        {"ellinika",
         {u"Καλημέρα σας. Η Αθήνα είναι η πρωτεύουσα της Ελλάδας και μια από τις αρχαιότερες "
          u"πόλεις του κόσμου.",
          u"Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Το καλοκαίρι οι παραλίες γεμίζουν με "
          u"επισκέπτες από πολλές χώρες."},
         {}},
        {"russkij",
         {u"Съешь же ещё этих мягких французских булок да выпей чаю.",
          u"В чащах юга жил бы цитрус? Да, но фальшивый экземпляр! Москва и Санкт-Петербург "
          u"— крупнейшие города России.",
          u"Зимой в Сибири бывает очень холодно, а летом — жарко и солнечно."},
         {}},
        {"anfuehrung",
         {u"Er sagte: „Das ist ‚wirklich‘ wahr“ – und ging. Sie antwortete: »Nein« — "
          u"niemals…",
          u"„Zitat in Zitat“, hieß es, ‚einfach‘ und “englisch” oder ‘einfach englisch’.",
          u"Preise: 12,50 € bzw. 3 × 4 Stück – 5 % Rabatt; § 7 gilt."},
         {}},
        {"tabelle",
         {u"Die folgende Tabelle zeigt Werte für jede Stadt."},
         {{u"Stadt", u"Einwohner", u"Fläche"},
          {u"München", u"Million", u"groß"},
          {u"Köln", u"Dom", u"Rhein"},
          {u"Lübeck", u"Marzipan", u"Hanse"}}},
    };
}

// Documents of a few pages: the text then takes up most of the file, as in real ones,
// so that damage hits text and structure alike.
std::vector<Sample> samples() {
    auto made = baseSamples();
    for (auto& sample : made) {
        auto const paragraphs = sample.paragraphs;
        auto const rows = sample.table;
        for (int copy = 2; copy <= 12; ++copy) {
            for (auto const& paragraph : paragraphs) {
                auto const number = std::to_string(copy);
                sample.paragraphs.push_back(std::u16string(number.begin(), number.end()) + u". " +
                                            paragraph);
            }
            if (!rows.empty() && copy <= 4) {
                sample.table.insert(sample.table.end(), rows.begin() + 1, rows.end());
            }
        }
    }
    return made;
}

std::string utf8(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
        appendReferenceUtf8(out, unit);
    }
    return out;
}

std::string html(const Sample& sample) {
    std::string page = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" +
                       std::string(sample.name) + "</title></head><body>\n";
    for (auto const& paragraph : sample.paragraphs) {
        page += "<p>" + utf8(paragraph) + "</p>\n";
    }
    if (!sample.table.empty()) {
        page += "<table border=\"1\">\n";
        for (auto const& row : sample.table) {
            page += "<tr>";
            for (auto const& cell : row) {
                page += "<td>" + utf8(cell) + "</td>";
            }
            page += "</tr>\n";
        }
        page += "</table>\n";
    }
    return page + "</body></html>\n";
}

struct Word {
    std::u16string text;
    std::size_t at;  // in units from the start of the text
};

// Letters, marks and digits in a row.
std::vector<Word> wordsAt(std::u16string_view text) {
    auto const& classes = recovery::unitClasses();
    auto inWord = [&](char16_t unit) {
        return (classes[unit] & recovery::kLetter) != 0 || (unit >= u'0' && unit <= u'9');
    };
    std::vector<Word> words;
    for (std::size_t i = 0; i < text.size();) {
        if (!inWord(text[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && inWord(text[end])) {
            ++end;
        }
        words.push_back({std::u16string(text.substr(i, end - i)), i});
        i = end;
    }
    return words;
}

std::vector<std::u16string> wordsOf(std::u16string_view text) {
    std::vector<std::u16string> words;
    for (auto& word : wordsAt(text)) {
        words.push_back(std::move(word.text));
    }
    return words;
}

// The text as the document stores it: a paragraph mark after each paragraph, a cell
// mark after each cell and one more after each row.
std::u16string storedText(const Sample& sample) {
    std::u16string text;
    for (auto const& paragraph : sample.paragraphs) {
        text += paragraph + u"\r";
    }
    for (auto const& row : sample.table) {
        for (auto const& cell : row) {
            text += cell + u"\x07";
        }
        text += u"\x07";
    }
    return text;
}

// Share of `known` found in order in `found`.
double recall(const std::vector<std::u16string>& known, const std::vector<std::u16string>& found) {
    std::vector<std::size_t> previous(found.size() + 1), current(found.size() + 1);
    for (auto const& word : known) {
        for (std::size_t j = 1; j <= found.size(); ++j) {
            current[j] =
                word == found[j - 1] ? previous[j - 1] + 1 : std::max(previous[j], current[j - 1]);
        }
        std::swap(previous, current);
    }
    return known.empty() ? 1.0 : double(previous.back()) / double(known.size());
}

Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool haveOfficeSuite() {
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// The documents, converted once and kept beside the tests until their text changes.
std::map<std::string, Bytes> documents() {
    static std::map<std::string, Bytes> made;
    if (!made.empty()) {
        return made;
    }
    fs::path const folder = fs::path(LUMVEX_TEST_DOCUMENTS_DIR);
    fs::create_directories(folder);
    // The tests of this file may run side by side: one makes the documents at a time.
    int const lock = ::open((folder / "lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (lock >= 0) {
        ::flock(lock, LOCK_EX);
    }
    std::vector<std::string> stale;
    for (auto const& sample : samples()) {
        auto const page = html(sample);
        auto const source = folder / (std::string(sample.name) + ".html");
        auto const document = folder / (std::string(sample.name) + ".doc");
        auto const old = readFile(source);
        if (!fs::exists(document) || std::string(old.begin(), old.end()) != page) {
            std::ofstream(source, std::ios::binary) << page;
            fs::remove(document);
            stale.push_back(source.string());
        }
    }
    if (!stale.empty()) {
        // A profile of its own, so that a running office suite or a missing home folder
        // does not get in the way.
        std::string command = "cd '" + folder.string() +
                              "' && soffice -env:UserInstallation=file://" + folder.string() +
                              "/profile --headless --infilter='HTML (StarWriter)' "
                              "--convert-to 'doc:MS Word 97' --outdir '" +
                              folder.string() + "'";
        for (auto const& source : stale) {
            command += " '" + source + "'";
        }
        command += " >conversion.log 2>&1";
        (void)std::system(command.c_str());
    }
    for (auto const& sample : samples()) {
        made[sample.name] = readFile(folder / (std::string(sample.name) + ".doc"));
    }
    if (lock >= 0) {
        ::close(lock);
    }
    return made;
}

std::vector<std::u16string> recoveredWords(const Bytes& file) {
    return wordsOf(recoverBytes(file));
}

class WordDocuments : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!haveOfficeSuite()) {
            GTEST_SKIP() << "LibreOffice (soffice) is not installed: no Word documents to test "
                            "with; scripts/test installs libreoffice-writer-nogui";
        }
        docs = documents();
        for (auto const& sample : samples()) {
            ASSERT_GT(docs[sample.name].size(), 1000u)
                << sample.name << ".doc was not made; see conversion.log in "
                << LUMVEX_TEST_DOCUMENTS_DIR;
        }
    }
    std::map<std::string, Bytes> docs;
};

TEST_F(WordDocuments, IntactDocumentsGiveEveryWordInOrder) {
    for (auto const& sample : samples()) {
        auto const known = wordsOf(storedText(sample));
        EXPECT_EQ(recall(known, recoveredWords(docs[sample.name])), 1.0) << sample.name;
    }
}

// Where a document keeps its text, so that the words that damage left intact are known.
std::size_t textOffset(const Bytes& document, const std::u16string& text) {
    auto const stored = utf16(text);
    auto const found = std::search(document.begin(), document.end(), stored.begin(), stored.end());
    return found == document.end() ? std::string::npos : std::size_t(found - document.begin());
}

// Damage of each kind, five times over with different random choices. Two figures: the
// share of all words of the text found in order, and the share of those words whose
// bytes the damage left intact (what a salvage can find at all). Truncation and bit flips
// are held to a floor on the second; the rest is reported.
TEST_F(WordDocuments, DamagedDocumentsGiveMostOfTheWordsThatSurvive) {
    using Damage = std::function<Bytes(Bytes, std::mt19937&)>;
    struct Kind {
        const char* name;
        Damage damage;
        double floor;  // least mean share of the surviving words; 0: only reported
    };
    auto truncate = [](double share) {
        return [share](Bytes file, std::mt19937&) {
            file.resize(static_cast<std::size_t>(double(file.size()) * share));
            return file;
        };
    };
    auto flipBits = [](Bytes file, std::mt19937& random) {
        for (std::size_t n = file.size() * 8 / 1000; n > 0; --n) {
            file[random() % file.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        return file;
    };
    auto zeroHeader = [](Bytes file, std::mt19937&) {
        std::fill_n(file.begin(), std::min<std::size_t>(512, file.size()), 0);
        return file;
    };
    auto overwriteHeader = [](Bytes file, std::mt19937& random) {
        for (std::size_t i = 0; i < std::min<std::size_t>(512, file.size()); ++i) {
            file[i] = static_cast<std::uint8_t>(random());
        }
        return file;
    };
    auto zeroMiddle = [](Bytes file, std::mt19937&) {
        auto const from = file.size() / 2 - std::min<std::size_t>(file.size() / 2, 2048);
        std::fill_n(file.begin() + from, std::min<std::size_t>(4096, file.size() - from), 0);
        return file;
    };
    std::vector<Kind> const kinds{
        {"truncated to 50 %", truncate(0.5), 0.95},
        {"truncated to 90 %", truncate(0.9), 0.95},
        {"0.1 % of the bits flipped", flipBits, 0.95},
        {"header zeroed", zeroHeader, 0.0},
        {"header overwritten", overwriteHeader, 0.0},
        {"4 KiB zeroed in the middle", zeroMiddle, 0.0},
    };
    std::mt19937 random(2024);
    for (auto const& kind : kinds) {
        double ofAll = 0, ofSurviving = 0;
        int count = 0;
        for (auto const& sample : samples()) {
            auto const text = storedText(sample);
            auto const& intact = docs[sample.name];
            auto const offset = textOffset(intact, text);
            ASSERT_NE(offset, std::string::npos) << sample.name << ": text not where expected";
            auto const words = wordsAt(text);
            std::vector<std::u16string> all;
            for (auto const& word : words) {
                all.push_back(word.text);
            }
            for (int round = 0; round < 5; ++round) {
                auto const damaged = kind.damage(intact, random);
                std::vector<std::u16string> surviving;
                for (auto const& word : words) {
                    auto const from = offset + 2 * word.at;
                    auto const to = from + 2 * word.text.size();
                    if (to <= damaged.size() &&
                        std::equal(damaged.begin() + from, damaged.begin() + to,
                                   intact.begin() + from)) {
                        surviving.push_back(word.text);
                    }
                }
                auto const found = recoveredWords(damaged);
                ofAll += recall(all, found);
                ofSurviving += recall(surviving, found);
                ++count;
            }
        }
        std::printf("recall, %-28s %5.1f %% of all words, %5.1f %% of the surviving ones\n",
                    kind.name, 100 * ofAll / count, 100 * ofSurviving / count);
        RecordProperty(kind.name, std::to_string(ofAll / count));
        EXPECT_GE(ofSurviving / count, kind.floor) << kind.name;
    }
}

}  // namespace
}  // namespace lumvex::testing
