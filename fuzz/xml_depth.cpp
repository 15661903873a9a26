// The XML readers' depth scan against the XML parser itself. For any bytes, the depth the scan
// finds (Tarn::xmlNestingDepth) must never be less than the depth of the elements the parser
// builds from them: bytes the scan lets through (Tarn::parseXml) are parsed and the elements
// the parser made counted, so that no text the scan passes can nest deeper than it said, and
// none deep enough to overflow the parser's stack can pass. Nothing else is started, so it runs
// many thousands of inputs a second.
#include "framework/XmlFile.h"
#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tinyxml.h>
#include <utility>
#include <vector>

namespace {

// The deepest nesting of elements in the document, counted without recursion.
int builtDepth(const TiXmlDocument& document) {
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode*, int>> waiting{{&document, 0}};
    while (!waiting.empty()) {
        const auto [node, above] = waiting.back();
        waiting.pop_back();
        const int depth = above + (node->ToElement() != nullptr ? 1 : 0);
        deepest = depth > deepest ? depth : deepest;
        for (const TiXmlNode* child = node->FirstChild(); child != nullptr;
             child = child->NextSibling()) {
            waiting.emplace_back(child, depth);
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const int scanned = Tarn::xmlNestingDepth(bytes);
    TiXmlDocument document;
    if (Tarn::parseXml(document, bytes) == Tarn::XmlRead::TooDeep) {
        zelfuzz::check(scanned > Tarn::kMaxXmlDepth, "only a scan past the limit refuses");
        return 0;
    }
    zelfuzz::check(scanned <= Tarn::kMaxXmlDepth, "a scan past the limit refuses");
    zelfuzz::check(builtDepth(document) <= scanned,
                   "the parser builds no deeper than the scan counted");
    return 0;
}
