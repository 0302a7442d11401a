/*
 * Plays the part of sound cards from sections of an ini file. The constructor reads a mixer's name
 * and lines once, while volume and mute are read from the file and written back on each call, so
 * they outlive the object. Has guards the line numbers, Key names a line's entry, and Values and
 * Store convert between that entry and the pair of volume and mute.
 */
#include <sstream>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace audio {

namespace {

std::string Section(int id) { return "Mixer" + std::to_string(id); }

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  // Empty items are dropped, so "Wave,,CD" gives two sources; spaces around a name are kept.
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) items.push_back(item);
  return items;
}

struct Destination {
  DestinationKind kind;
  std::string name;
  std::vector<std::string> sources;
};

class SimulatedMixer : public IMixer {
 public:
  SimulatedMixer(int id, std::filesystem::path file) : section_(Section(id)), file_(std::move(file)) {
    name_ = win::GetPrivateProfileString(section_, "Name", "", file_);
    for (auto [kind, key] : {std::pair{DestinationKind::kSpeakers, "Playback"},
                             std::pair{DestinationKind::kWaveIn, "Capture"}}) {
      const std::string line = win::GetPrivateProfileString(section_, key, "", file_);
      // A destination without a line name is left out, and those after it move up: with no
      // Playback entry, the capture destination is number 0.
      if (line.empty()) continue;
      destinations_.push_back(
          {kind, line,
           SplitList(win::GetPrivateProfileString(section_, std::string(key) + "Sources", "",
                                                  file_))});
    }
  }
  std::string ProductName() const override { return name_; }
  int DestinationCount() const override { return static_cast<int>(destinations_.size()); }
  DestinationKind Kind(int d) const override { return destinations_.at(d).kind; }
  int SourceCount(int d) const override {
    // With no sources at all, source 0 does not exist and the answer is 0 here too.
    return Has(d, 0) ? static_cast<int>(destinations_[d].sources.size()) : 0;
  }
  std::string LineName(int d, int s) const override {
    if (!Has(d, s)) return {};
    return s < 0 ? destinations_[d].name : destinations_[d].sources[s];
  }
  // Every simulated line has both a volume and a mute control.
  int ControlCount(int d, int s) const override { return Has(d, s) ? 2 : 0; }
  std::optional<uint32_t> Volume(int d, int s) const override {
    if (!Has(d, s)) return std::nullopt;
    return Values(d, s).first;
  }
  bool SetVolume(int d, int s, uint32_t volume) override {
    if (!Has(d, s)) return false;
    // Both values share one entry, so the mute state is read back and written along with the new
    // volume.
    return Store(d, s, {std::min(volume, kMaxMixerVolume), Values(d, s).second});
  }
  std::optional<bool> Mute(int d, int s) const override {
    if (!Has(d, s)) return std::nullopt;
    return Values(d, s).second;
  }
  bool SetMute(int d, int s, bool mute) override {
    return Has(d, s) && Store(d, s, {Values(d, s).first, mute});
  }

 private:
  // Source -1, the destination's own line, passes; the other helpers index without a check and
  // rely on this one first.
  bool Has(int d, int s) const {
    return d >= 0 && d < DestinationCount() && s >= -1 &&
           s < static_cast<int>(destinations_[d].sources.size());
  }
  // The letter comes from the kind, not the number, so entries still match if a destination moves
  // up. The speakers' own line is "P-1" and the first capture source "C0".
  std::string Key(int d, int s) const {
    return (destinations_[d].kind == DestinationKind::kSpeakers ? "P" : "C") + std::to_string(s);
  }
  // Volume and mute; a line never set is at full volume, not muted.
  std::pair<uint32_t, bool> Values(int d, int s) const {
    const std::string text = win::GetPrivateProfileString(section_, Key(d, s), "", file_);
    unsigned long volume = kMaxMixerVolume;
    int mute = 0;
    // Fields that cannot be read keep their defaults: "30000" alone is that volume, not muted. A
    // volume above the maximum is cut to it below.
    if (!text.empty()) std::sscanf(text.c_str(), "%lu,%d", &volume, &mute);
    return {static_cast<uint32_t>(std::min<unsigned long>(volume, kMaxMixerVolume)), mute != 0};
  }
  bool Store(int d, int s, std::pair<uint32_t, bool> values) {
    const std::string text =
        std::to_string(values.first) + "," + std::to_string(values.second ? 1 : 0);
    return win::WritePrivateProfileString(section_, Key(d, s), text, file_);
  }

  std::string section_;
  std::filesystem::path file_;
  std::string name_;
  std::vector<Destination> destinations_;
};

}  // namespace

std::filesystem::path SimulatedMixerFile() { return win::SystemRoot() / "mixers.ini"; }

int SimulatedMixerCount() {
  const std::filesystem::path file = SimulatedMixerFile();
  // Counting stops at the first section without a name, so numbers must run without gaps: with
  // Mixer0 and Mixer2 only, the count is 1.
  int count = 0;
  while (!win::GetPrivateProfileString(Section(count), "Name", "", file).empty()) ++count;
  return count;
}

std::unique_ptr<IMixer> OpenSimulatedMixer(int id) {
  if (id < 0 || id >= SimulatedMixerCount()) return nullptr;
  return std::make_unique<SimulatedMixer>(id, SimulatedMixerFile());
}

}  // namespace audio
