#include "lineedit/field_names.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/dos_file.h"
#include "console/file_stem.h"
#include "console/translation.h"
#include "menu/file_text.h"
#include "menu/model.h"

void field_names_path(const char* data_file, char* path, std::size_t size) {
    // Cut in the file name itself, so that "./menu.dat" or "../m/menu.dat" finds the names
    // file beside it rather than one named after a directory.
    const char* slash = std::strrchr(data_file, '/');
    const char* name = slash ? slash + 1 : data_file;
    int stem = static_cast<int>(name - data_file + file_stem_length(name));
    std::snprintf(path, size, "%.*s.fld", stem, data_file);
}

void read_field_names(const char* data_file, FieldNames& f_t) {
    char path[kLineSize];
    field_names_path(data_file, path, sizeof path);
    int rows = 0;
    TextFile file;
    if (file.open(path, "rt")) {
        // Its encoding is its own, whatever the data file's is.
        const TextEncoding encoding = detect_encoding(file);
        char name[file_text_size(kFieldNameSize)];
        while (rows < kFields && read_piece(file, encoding, name, kFieldNameSize)) {
            shift_jis_text(std::string_view(name, std::strcspn(name, "\n")), encoding, f_t[rows],
                           kFieldNameSize - 1);
            ++rows;
        }
        file.close();
    }
    for (; rows < kFields; ++rows)
        std::snprintf(f_t[rows], kFieldNameSize, screen_text("Field %2d"), rows + 1);
}
