#include "support/scratch_menu.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "menu/model.h"
#include "menu/read_data.h"

void ScratchMenuTest::load(const std::string& bytes, const std::string& directory,
                           const std::string& name) {
    data = (directory.empty() ? dir.dir() : directory) + "/" + name;
    write_file(data, bytes);
    use(data);
}

void ScratchMenuTest::use(const std::string& path) {
    std::strcpy(menu.content.data_file, path.c_str());
    clear_for_reload(menu.content, menu.options);
    read_data(menu.content, menu.options, menu.content.data_file);
}

std::vector<std::string> ScratchMenuTest::names() const {
    std::vector<std::string> found;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(data).parent_path()))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}
