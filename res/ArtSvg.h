#pragma once
// SVG sources of the pictures, compiled in from res/art/ by the build.
extern const char kSvgMainIcon[];
extern const char kSvgAboutOk[];
extern const char kSvgAboutPicture[];
