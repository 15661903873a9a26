// The persistence file loader on any file: the input is the content of "zelvane.dat", which
// the store loads from $XDG_DATA_HOME/Tarn through the framework's storage, as at start-up.
#include "framework/WideString.h"
#include "framework/windows/WinPersistenceLayer.h"
#include "framework/windows/WinStorage.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& home = zelfuzz::scratchFolder();
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::filesystem::create_directories(home + "/Tarn");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string file = zelfuzz::scratchFolder() + "/Tarn/zelvane.dat";
    static Tarn::WinStorage storage;
    zelfuzz::writeFile(file, data, size);

    Tarn::WinPersistenceLayer store(Tarn::WideString("zelvane.dat"), nullptr, storage);
    zelfuzz::check(store.filePath() == file, "the store reads the file of its data folder");
    const int count = store.getNumValues();
    for (int i = 0; i < count; ++i) {
        const std::string key = store.getKeyAt(i);
        // The file can't hold an empty value: what loaded has one.
        zelfuzz::check(!store.getValue(key).empty(), "a loaded key has a value");
    }
    store.getKeyAt(-1);
    store.getKeyAt(count);
    // A damaged file is kept whole beside the store; removed here so each input starts afresh.
    const std::string kept = file + ".bad";
    if (std::filesystem::exists(kept)) {
        zelfuzz::check(std::filesystem::file_size(kept) == size, "the damaged file is kept whole");
        std::filesystem::remove(kept);
    }
    return 0;
}
