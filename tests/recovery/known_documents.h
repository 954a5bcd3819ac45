#pragma once

// Documents of known text that the office suite makes at test time, and how many of their
// words a salvage finds. The recall is the share of the known words found in order in what
// comes out (longest common subsequence over words).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "recovery/character_classes.h"
#include "recovery_test_support.h"
#include "reference_utf8.h"

namespace lumvex::testing {

namespace fs = std::filesystem;

struct Sample {
    const char* name;
    std::vector<std::u16string> paragraphs;
    std::vector<std::vector<std::u16string>> table;  // rows of cells, after the paragraphs
};

inline std::vector<Sample> baseSamples() {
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

// A table of figures under a title and a header row: a document whose text is mostly digits.
inline Sample numberTable() {
    Sample sample{
        "zahlen", {u"Umsatz je Quartal"}, {{u"Jahr", u"Q1", u"Q2", u"Q3", u"Q4", u"Summe"}}};
    for (int year = 1990; year < 2030; ++year) {
        auto number = [](long value) {
            auto const text =
                std::to_string(value / 100) + "," + std::to_string(100 + value % 100).substr(1);
            return std::u16string(text.begin(), text.end());
        };
        auto const name = std::to_string(year);
        long const base = (year * 7919L) % 100000;
        sample.table.push_back({std::u16string(name.begin(), name.end()), number(base),
                                u"-" + number(base / 3), number(base * 2), number(base / 7) + u" %",
                                number(base * 3 - base / 3 + base / 7)});
    }
    return sample;
}

// Documents of a few pages: the text then takes up most of the file, as in real ones,
// so that damage hits text and structure alike.
inline std::vector<Sample> samples() {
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

inline std::string utf8(std::u16string_view text) {
    std::string out;
    for (char16_t unit : text) {
        appendReferenceUtf8(out, unit);
    }
    return out;
}

inline std::string html(const Sample& sample) {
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
inline std::vector<Word> wordsAt(std::u16string_view text) {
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

inline std::vector<std::u16string> wordsOf(std::u16string_view text) {
    std::vector<std::u16string> words;
    for (auto& word : wordsAt(text)) {
        words.push_back(std::move(word.text));
    }
    return words;
}

// The text as the document stores it: a paragraph mark after each paragraph, a cell

// Share of `known` found in order in `found`.
inline double recall(const std::vector<std::u16string>& known,
                     const std::vector<std::u16string>& found) {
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

inline Bytes readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline bool haveOfficeSuite() {
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
}

// A file for the office suite to convert: its name with extension, and its content.
struct SourceFile {
    std::string name;
    std::string content;
};

// Converts each source with the office suite into `folder`, once: a converted file is kept
// until its source changes. `conversion` holds the suite's filter switches; the result of
// "x.html" is read from "x.`extension`". Test programs may run side by side: a lock in the
// parent folder lets one office suite run at a time, with a profile of its own, so that a
// running office suite or a missing home folder does not get in the way.
inline std::map<std::string, Bytes> convertedDocuments(const fs::path& folder,
                                                       const std::vector<SourceFile>& sources,
                                                       const std::string& conversion,
                                                       const std::string& extension) {
    fs::create_directories(folder);
    auto const parent = folder.parent_path();
    int const lock = ::open((parent / "office-suite.lock").c_str(), O_RDWR | O_CREAT, 0644);
    if (lock >= 0) {
        ::flock(lock, LOCK_EX);
    }
    auto targetOf = [&](const SourceFile& source) {
        return folder / fs::path(source.name).replace_extension(extension);
    };
    std::vector<std::string> stale;
    for (auto const& source : sources) {
        auto const path = folder / source.name;
        auto const old = readFile(path);
        if (!fs::exists(targetOf(source)) ||
            std::string(old.begin(), old.end()) != source.content) {
            std::ofstream(path, std::ios::binary) << source.content;
            fs::remove(targetOf(source));
            stale.push_back(path.string());
        }
    }
    if (!stale.empty()) {
        std::string command = "cd '" + folder.string() +
                              "' && soffice -env:UserInstallation=file://" + parent.string() +
                              "/office-profile --headless " + conversion + " --outdir '" +
                              folder.string() + "'";
        for (auto const& source : stale) {
            command += " '" + source + "'";
        }
        command += " >conversion.log 2>&1";
        (void)std::system(command.c_str());
    }
    std::map<std::string, Bytes> made;
    for (auto const& source : sources) {
        made[fs::path(source.name).stem().string()] = readFile(targetOf(source));
    }
    if (lock >= 0) {
        ::close(lock);
    }
    return made;
}

}  // namespace lumvex::testing
