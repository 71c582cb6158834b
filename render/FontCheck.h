#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace horde {

// stb_truetype trusts every offset and count in a font: a damaged or hostile file makes it read and write
// out of bounds, recurse without end or abort on an assert. This walks the tables it will read for the code
// points the atlas bakes (the directory, head, hhea, maxp, hmtx, the cmap subtable it picks, loca, and each
// of those glyphs with the components of composite ones), as stb reads them, and refuses what would go
// wrong: anything out of its table, counts that disagree, contours that stb mis-walks, component cycles,
// coordinates beyond 16 bits once transformed, glyphs so large or detailed that baking them would take
// minutes. Only plain TrueType outlines pass (no collections, no CFF). Returns why the font cannot be used,
// or nothing when it can.
std::optional<std::string> CheckTrueTypeFont(const std::vector<uint8_t>& data,
                                             const std::vector<uint32_t>& codepoints, float bakePixelHeight);

}  // namespace horde
