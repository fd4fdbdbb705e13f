// The shared library exports exactly the 35 functions of the public header and nothing else.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// Compares the names the built library exports with this fixed list, in both directions. On ELF
// systems nm prints the dynamic symbols, a helper reduces each line to its name, and the test
// checks that every listed function is present with the expected version and that no other name
// appears apart from the version definition. Elsewhere, or when nm fails, the comparison is
// skipped. A change to the public interface therefore needs a matching change here.
const std::set<std::string> kInterface = {
    "zauCreateAudioStream",
    "zauDestroyAudioStream",
    "zauConnectAudioStream",
    "zauDisconnectAudioStream",
    "zauSetActiveAudioLayer",
    "zauGetNextAudioFrame",
    "zauGetNextAudioFrameEdit",
    "zauGetNextAudioFrameBin",
    "zauGetAudioStreamInfo",
    "zauGetAudioStreamInfo2",
    "zauTestAudioStream",
    "zauGetActiveAudioLayer",
    "zauSetRateAudioPosition",
    "zauSetRateAudioPositionEdit",
    "zauGetRateAudioPosition",
    "zauSetTimeAudioPosition",
    "zauGetTimeAudioPosition",
    "zauGetTimeAudioPositionEdit",
    "zauSetAbsAudioPosition",
    "zauGetAbsAudioPosition",
    "zauCreateAudioFrame",
    "zauCopyAudioFrame",
    "zauDestroyAudioFrame",
    "zauSetAudioSP_DynRangeCompression",
    "zauGetAudioSP_DynRangeCompression",
    "zauSetAudioSP_System",
    "zauGetAudioSP_System",
    "zauSetAudioSP_PseudoSurround",
    "zauGetAudioSP_PseudoSurround",
    "zauSetAudioSP_SurroundType",
    "zauGetAudioSP_SurroundType",
    "zauSetUserAudioCallback",
    "zauGetAudioLibraryVersion",
    "zauInitAudioFrameConversion",
    "zauConvertAudioFrame",
};

// A set drops duplicates, so a name entered twice in place of another shows up here as a smaller
// size.
TEST(Exports, InterfaceListsThirtyFiveFunctions) { EXPECT_EQ(kInterface.size(), 35u); }

#if defined(__ELF__)

// The names of the dynamic symbols the library defines, as nm reads them; false when nm
// cannot be run.
bool defined_dynamic_symbols(const std::string& library, std::set<std::string>* names) {
    // The option --defined-only leaves out symbols the library merely imports, which would
    // otherwise count as foreign exports.
    const std::string command = "nm -D --defined-only '" + library + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        // The name is the last field of an nm line, after address and type; a line without spaces
        // is taken whole.
        const size_t last_space = text.find_last_of(' ');
        names->insert(last_space == std::string::npos ? text : text.substr(last_space + 1));
    }
    // popen succeeds as soon as the shell starts, so a missing nm is only seen in the exit status.
    return pclose(pipe) == 0;
}

// Every function carries the symbol version of the soname (nm shows name@@ZAUAM6_1); the
// version's own definition is the one other dynamic symbol.
const std::string kSymbolVersion = "ZAUAM6_1";

TEST(Exports, SharedLibraryExportsExactlyTheInterface) {
    std::set<std::string> exported;
    if (!defined_dynamic_symbols(ZAU_SHARED_LIBRARY, &exported)) GTEST_SKIP() << "nm could not read " << ZAU_SHARED_LIBRARY;
    const std::string suffix = "@@" + kSymbolVersion;
    for (const std::string& name : kInterface) EXPECT_EQ(exported.count(name + suffix), 1u) << "missing: " << name << suffix;
    EXPECT_EQ(exported.count(kSymbolVersion), 1u) << "no version definition " << kSymbolVersion;
    for (const std::string& symbol : exported) {
        if (symbol == kSymbolVersion) continue;
        // Without a version at is npos: the whole symbol is then looked up as the name, and the
        // suffix check compares an empty string and fails.
        const size_t at = symbol.find('@');
        EXPECT_EQ(kInterface.count(symbol.substr(0, at)), 1u) << "exported beyond the interface: " << symbol;
        EXPECT_EQ(at == std::string::npos ? "" : symbol.substr(at), suffix)
            << "not of version " << kSymbolVersion << ": " << symbol;
    }
}

#else

TEST(Exports, SharedLibraryExportsExactlyTheInterface) { GTEST_SKIP() << "the export check reads ELF libraries"; }

#endif

}  // namespace
