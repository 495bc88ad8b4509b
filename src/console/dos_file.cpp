#include "console/dos_file.h"

// Stand-ins until the DOS text files land.
TextFile::~TextFile() {
    close();
}
bool TextFile::open(const char*, const char*) {
    return false;
}
bool TextFile::create_new(const char*, unsigned) {
    return false;
}
char* TextFile::gets(char*, int) {
    return nullptr;
}
bool TextFile::setpos(std::int32_t) {
    return false;
}
bool TextFile::puts(const char*) {
    return false;
}
bool TextFile::sync() {
    return false;
}
bool TextFile::close() {
    return true;
}
int TextFile::next_byte() {
    return -1;
}
