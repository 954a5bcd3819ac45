// Word 97 documents made at test time by the office suite from texts that the test knows,
// salvaged intact and after damage.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

#include "known_documents.h"

namespace lumvex::testing {
namespace {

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

// The documents, converted once and kept beside the tests until their text changes.
std::map<std::string, Bytes> documents() {
    static std::map<std::string, Bytes> made;
    if (made.empty()) {
        std::vector<SourceFile> sources;
        for (auto const& sample : samples()) {
            sources.push_back({std::string(sample.name) + ".html", html(sample)});
        }
        sources.push_back({"zahlen.html", html(numberTable())});
        made = convertedDocuments(LUMVEX_TEST_DOCUMENTS_DIR, sources,
                                  "--infilter='HTML (StarWriter)' --convert-to 'doc:MS Word 97'",
                                  ".doc");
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

TEST_F(WordDocuments, IntactDocumentsGiveEveryWordInOrderAndLittleElse) {
    for (auto const& sample : samples()) {
        auto const known = wordsOf(storedText(sample));
        auto const found = recoveredWords(docs[sample.name]);
        EXPECT_EQ(recall(known, found), 1.0) << sample.name;
        // Not the directory's stream names, nor the style and font names: at most the
        // title and the like from the document's properties.
        auto const others = std::count_if(found.begin(), found.end(), [&](const auto& word) {
            return std::find(known.begin(), known.end(), word) == known.end();
        });
        EXPECT_LE(others, 2) << sample.name;
    }
}

// Its text is one run of mostly digits, signs and marks: too few letters for prose.
TEST_F(WordDocuments, ATableOfFiguresComesOutWhole) {
    auto const table = numberTable();
    auto const found = recoveredWords(docs[table.name]);
    EXPECT_EQ(recall(wordsOf(storedText(table)), found), 1.0);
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
