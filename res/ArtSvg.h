#pragma once
// SVG sources of the pictures, compiled in from res/art/ by the build.
extern const char kSvgMainIcon[];
extern const char kSvgAboutOk[];
extern const char kSvgAboutPicture[];
// Toolbar pictures for where the icon theme has none (Windows has no theme).
extern const char kSvgToolExport[];
extern const char kSvgToolLock[];
extern const char kSvgToolUnlock[];
extern const char kSvgToolStories[];
