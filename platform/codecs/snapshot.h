#pragma once
// Still pictures written as JPEG files: the pictures attached to notices.

#include <cstdint>
#include <filesystem>
#include <string_view>

// Writes a picture (pixel format 0: 24-bit BGR bottom-up, else 4:2:2 U Y V Y
// top-down) of length bytes as a JPEG file at quality 80. The file is opened
// without following a symbolic link. Gives 0 when written, 1 on failure.
int WriteJpegFile(const uint8_t* picture, int length, int width, int height, int pixelFormat,
                  const std::filesystem::path& fileName);

// Creates a new, empty file <system folder>/temp/<stem>XXXXXX.jpg with a
// unique name (exclusive creation, owner-only access; the folder is private
// to the user) and gives its path; empty on failure.
std::filesystem::path CreateSnapshotFile(std::string_view stem);
