#pragma once

#include <string>

#include "formats/text_encoding.h"

namespace lumvex {

// Where a document is saved and in which format. The path is UTF-8; the window turns
// it into the file system's form when it writes.
struct SaveTarget {
    std::string path;
    SaveFormat format = SaveFormat::Utf8Text;
};

// The file and format that a "Speichern unter…" choice stands for, so that a file's name
// never belies its content. A name that ends in an extension we write (.txt, .odt, in
// any case) decides the format; the chosen type only picks the encoding among the text
// formats. Any other name gets the chosen type's extension added.
SaveTarget nameForSave(std::string path, SaveFormat chosen);

}  // namespace lumvex
