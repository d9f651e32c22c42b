/*
 * Asks fontconfig for its best match to a bold sans-serif pattern and returns that font's file
 * path, or nullopt as soon as a step yields nothing.
 */
#include "bold_sans_font.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace corvanta::platform {

namespace {
struct PatternDeleter {
  void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
}  // namespace

std::optional<std::string> boldSansFontFile() {
  FcConfig* config = FcConfigGetCurrent();
  if (!config) return std::nullopt;
  Pattern wanted(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:bold")));
  if (!wanted) return std::nullopt;
  // FcFontMatch expects a pattern that has been through both substitutions, so these two calls
  // must come before it.
  FcConfigSubstitute(config, wanted.get(), FcMatchPattern);
  FcDefaultSubstitute(wanted.get());
  FcResult result = FcResultNoMatch;
  Pattern match(FcFontMatch(config, wanted.get(), &result));
  if (!match) return std::nullopt;
  FcChar8* file = nullptr;
  if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
    return std::nullopt;
  // `file` points into `match`, so the text is copied before the pattern is destroyed.
  return std::string(reinterpret_cast<const char*>(file));
}

}  // namespace corvanta::platform
