// The tokens of XML, damaged and whole, as a transcript: text in quotes, tags as written
// (the kept attribute's value after '='), character data passed over in braces.
#include <gtest/gtest.h>

#include <string>

#include "recovery/xml_tokenizer.h"

namespace lumvex::testing {
namespace {

using recovery::XmlToken;
using recovery::XmlTokenizer;

// Encodes one code point as UTF-8, so that characters the tokenizer gives by number join the
// transcript as the bytes the expected strings are written in. For example, 0xE4 is below 0x800
// and so takes two bytes: 0xC0 | (0xE4 >> 6) = 0xC3 and 0x80 | (0xE4 & 0x3F) = 0xA4.
void appendUtf8(std::string& to, char32_t code) {
    if (code < 0x80) {
        to += char(code);
    } else if (code < 0x800) {
        to += {char(0xC0 | (code >> 6)), char(0x80 | (code & 0x3F))};
    } else if (code < 0x10000) {
        to += {char(0xE0 | (code >> 12)), char(0x80 | ((code >> 6) & 0x3F)),
               char(0x80 | (code & 0x3F))};
    } else {
        to += {char(0xF0 | (code >> 18)), char(0x80 | ((code >> 12) & 0x3F)),
               char(0x80 | ((code >> 6) & 0x3F)), char(0x80 | (code & 0x3F))};
    }
}

// Spells a tag the way the expected transcripts write it: "</" for a closing tag, then the kept
// attribute's value after "=", then "/>" for an empty element. An empty d tag whose value is 0123
// would give "<d=0123/>".
std::string describe(const recovery::XmlTag& tag) {
    std::string text = tag.closing ? "</" : "<";
    text += tag.name;
    if (tag.attribute) {
        text += "=" + std::string(*tag.attribute);
    }
    return text + (tag.empty ? "/>" : ">");
}

// Text and character data passed over go into one quoted or braced stretch each, however
// the pieces cut them.
std::string transcript(std::string_view xml, std::size_t piece, bool takeText = true) {
    // The tokenizer keeps the attribute whose local name is "val", and the last one in a tag wins.
    // So in the cases, "<c w:val=\"1\" val='2'>" reads "<c=2>".
    XmlTokenizer tokens("val");
    // With takeText(false), character data comes as kPassedOver tokens, shown in braces, instead
    // of quoted text.
    tokens.takeText(takeText);
    std::string out;
    // The stretch now open: '"' for text, '{' for passed-over data, 0 for none. It starts at 0, so
    // nothing is closed before the first token.
    char open = 0;
    // Closes one stretch and opens the next only when the kind changes. Text split over many
    // tokens, as one-byte pieces split it, therefore still forms one quoted run, and every piece
    // size gives the same transcript.
    auto stretch = [&](char kind) {
        if (open != kind) {
            out += open == '"' ? "\"" : open == '{' ? "}" : "";
            out += kind == '"' ? "\"" : kind == '{' ? "{" : "";
            open = kind;
        }
    };
    for (std::size_t at = 0; at < xml.size(); at += piece) {
        auto const count = std::min(piece, xml.size() - at);
        tokens.input(reinterpret_cast<const std::uint8_t*>(xml.data() + at), count);
        // Drains every token the new piece completed before more input goes in; the kNone token
        // ends the loop.
        for (auto const* token = &tokens.next(); token->kind != XmlToken::kNone;
             token = &tokens.next()) {
            if (token->kind == XmlToken::kTag) {
                stretch(0);
                out += describe(token->tag);
            } else if (token->kind == XmlToken::kPassedOver) {
                stretch('{');
                out += token->text;
            } else {
                // Any token that is neither a tag nor passed-over data is text. A kText token
                // carries bytes; any other kind carries a code point, written here as UTF-8.
                stretch('"');
                if (token->kind == XmlToken::kText) {
                    out += token->text;
                } else {
                    appendUtf8(out, token->code);
                }
            }
        }
    }
    // No next() follows finish(), so the transcript holds only what the pieces themselves
    // completed. This is why "<a>b&am" gives just "<a>\"b\"".
    tokens.finish();
    // Closes the last stretch, so a transcript that ends in text ends with its quote.
    stretch(0);
    return out;
}

TEST(XmlTokenizer, TakesMarkupApartWholeAndDamaged) {
    struct Case {
        const char* name;
        std::string_view xml;
        std::string_view expected;
    };
    for (auto const& c : {
             Case{"tags, empty elements and text",
                  "<w:p><w:t>Gr\xC3\xB6\xC3\x9F"
                  "e</w:t><br/></w:p>",
                  "<w:p><w:t>\"Gr\xC3\xB6\xC3\x9F"
                  "e\"</w:t><br/></w:p>"},
             Case{"the kept attribute by its local name, the last one, its first 24 bytes",
                  "<c w:val=\"1\" val='2' other=\"3\"><d val=\"0123456789012345678901234567\"/>"
                  "<e \"s\" valx=\"4\">",
                  "<c=2><d=012345678901234567890123/><e>"},
             Case{"references: predefined, numeric, none, unknown, stray",
                  "a&lt;b&#228;&#x1F600;&#0;&boom;&stray x&#;&amp",
                  "\"a<b\xC3\xA4\xF0\x9F\x98\x80&boom;&stray x&#;\""},
             Case{"what is no UTF-8 is left out",
                  "a\xFF"
                  "b\xC3(c\xC0\xAF"
                  "d\xED\xA0\x80"
                  "e",
                  "\"ab(cde\""},
             Case{"comments, instructions, sections and a declaration pass",
                  "<!-- a < b --><?pi 1 < 2 ?><![CDATA[x<y]z]]]><!DOCTYPE d [<!ENTITY e "
                  "\"v\">]><g/>",
                  "\"x<y]z\"<g/>"},
             Case{"a comment or instruction that damage made ends at the next tag",
                  "<!--\x02<p>x</p><?\x03<q/>", "<p>\"x\"</p><q/>"},
             Case{"a '<' in a tag or value starts a new tag; a stray '<' is left out",
                  "<a b=\"<c>d< e<<f x <g>", "<c>\"d e\"<g>"},
             Case{"a name longer than is kept comes without one", "<aaaaaaaaaaaaaaaaaaaaaaaaa>x</>",
                  "<>\"x\"</>"},
             Case{"cut off in a tag, a reference, a character", "<a>b&am", "<a>\"b\""},
         }) {
        // Pieces of one byte cut every tag, reference and multi-byte character. Pieces of 3 cut
        // them at other places, and the whole size goes in a single input call.
        for (std::size_t piece : {std::size_t(1), std::size_t(3), c.xml.size()}) {
            EXPECT_EQ(transcript(c.xml, piece), c.expected) << c.name << ", pieces of " << piece;
        }
    }
}

TEST(XmlTokenizer, PassesOverCharacterDataAsItStands) {
    for (std::size_t piece : {std::size_t(1), std::size_t(64)}) {
        EXPECT_EQ(transcript("a &amp; \xC3\xB6<x>b<![CDATA[c]]>", piece, false),
                  "{a &amp; \xC3\xB6}<x>{b}")
            << piece;
    }
}

// tag.name keeps the whole qualified name, while tag.local keeps only what follows the last colon:
// "c", not "b:c". The empty attribute name does not matter here, since only the names are read.
TEST(XmlTokenizer, GivesTheLocalNameAfterTheLastColon) {
    XmlTokenizer tokens("");
    std::string_view const xml = "<a:b:c>";
    tokens.input(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
    auto const& token = tokens.next();
    ASSERT_EQ(token.kind, XmlToken::kTag);
    EXPECT_EQ(token.tag.name, "a:b:c");
    EXPECT_EQ(token.tag.local, "c");
}

}  // namespace
}  // namespace lumvex::testing
