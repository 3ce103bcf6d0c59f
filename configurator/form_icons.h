// The images of ZOR's commands, drawn at start-up: eight square pictures of
// kImageSize pixels in the order of TImageIndex, once in colour and once in
// the grey look of a disabled command.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <array>

namespace zor {

enum TImageIndex {
    kProgramImage = 0,
    kReadImage = 1,
    kNoviceImage = 2,
    kAdvancedImage = 3,
    kExpertImage = 4,
    kNewImage = 5,
    kOpenImage = 6,
    kSaveImage = 7,
};

inline constexpr int kImageCount = 8;
inline constexpr int kImageSize = 16;

using TImageList = std::array<QPixmap, kImageCount>;

// The images in colour, and the same images as a disabled command shows
// them.
TImageList DrawImageList();
TImageList DisabledLook(const TImageList& images);

// The icon of a command: its image from each list.
QIcon CommandIcon(const TImageList& images, const TImageList& disabledImages, TImageIndex index);

} // namespace zor
