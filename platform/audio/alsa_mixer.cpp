/*
 * Presents each ALSA sound card as a mixer with up to two destinations, playback and capture.
 * OpenAlsaMixer opens and loads the card's simple elements, then hands the handle to an AlsaMixer,
 * whose constructor sorts the elements into lines once. Later calls find a line by destination and
 * source number through Find or Element, and read or set the card's element directly, so no volume
 * or switch state is kept here. Volumes are scaled between the element's own range and 0 to
 * kMaxMixerVolume.
 */
#include <alsa/asoundlib.h>

#include <string>
#include <vector>

#include "platform/audio/mixer.h"

namespace audio {

namespace {

// The card numbers ALSA knows, in order.
std::vector<int> Cards() {
  std::vector<int> cards;
  // Starting from -1 asks for the first card; ALSA sets the number back to -1 after the last one,
  // which ends the loop.
  int card = -1;
  while (snd_card_next(&card) == 0 && card >= 0) cards.push_back(card);
  return cards;
}

struct Line {
  std::string name;
  snd_mixer_elem_t* element = nullptr;  // none: a line without controls
};

struct Destination {
  DestinationKind kind;
  Line own;
  std::vector<Line> sources;
};

class AlsaMixer : public IMixer {
 public:
  // Takes over the open handle, which the destructor closes. The element pointers kept in the
  // lines belong to that handle and are valid only as long as it is open.
  AlsaMixer(snd_mixer_t* handle, std::string name) : handle_(handle), name_(std::move(name)) {
    Destination playback{DestinationKind::kSpeakers, {"Playback", nullptr}, {}};
    Destination capture{DestinationKind::kWaveIn, {"Capture", nullptr}, {}};
    for (snd_mixer_elem_t* e = snd_mixer_first_elem(handle_); e != nullptr;
         e = snd_mixer_elem_next(e)) {
      if (!snd_mixer_selem_is_active(e)) continue;
      const std::string element = snd_mixer_selem_get_name(e);
      if (snd_mixer_selem_has_playback_volume(e) || snd_mixer_selem_has_playback_switch(e)) {
        // The first "Master" becomes the destination's own line; other playback elements, a second
        // "Master" included, become sources.
        if (element == "Master" && playback.own.element == nullptr) playback.own = {element, e};
        else playback.sources.push_back({element, e});
      }
      // Tested apart from playback, so an element with controls both ways is listed under both
      // destinations.
      if (snd_mixer_selem_has_capture_volume(e) || snd_mixer_selem_has_capture_switch(e))
        capture.sources.push_back({element, e});
    }
    // Empty destinations are left out, so numbers are not fixed: on a card with capture elements
    // only, destination 0 is the capture one. Callers must ask Kind.
    if (playback.own.element != nullptr || !playback.sources.empty())
      destinations_.push_back(std::move(playback));
    if (!capture.sources.empty()) destinations_.push_back(std::move(capture));
  }
  ~AlsaMixer() override { snd_mixer_close(handle_); }

  std::string ProductName() const override { return name_; }
  int DestinationCount() const override { return static_cast<int>(destinations_.size()); }
  // A destination number out of range throws here, unlike in the other queries, which return an
  // empty or zero result.
  DestinationKind Kind(int d) const override { return destinations_.at(d).kind; }
  int SourceCount(int d) const override {
    return d >= 0 && d < DestinationCount() ? static_cast<int>(destinations_[d].sources.size()) : 0;
  }
  std::string LineName(int d, int s) const override {
    const Line* line = Find(d, s);
    return line != nullptr ? line->name : std::string();
  }
  int ControlCount(int d, int s) const override {
    const Line* line = Find(d, s);
    if (line == nullptr || line->element == nullptr) return 0;
    const bool playback = destinations_[d].kind == DestinationKind::kSpeakers;
    snd_mixer_elem_t* e = line->element;
    // Each test gives 0 or 1, so the sum is the number of controls, 0 to 2.
    return (playback ? snd_mixer_selem_has_playback_volume(e) : snd_mixer_selem_has_capture_volume(e)) +
           (playback ? snd_mixer_selem_has_playback_switch(e) : snd_mixer_selem_has_capture_switch(e));
  }
  std::optional<uint32_t> Volume(int d, int s) const override {
    snd_mixer_elem_t* e = Element(d, s);
    if (e == nullptr) return std::nullopt;
    long min = 0, max = 0, value = 0;
    const bool playback = Playback(d);
    if ((playback ? snd_mixer_selem_get_playback_volume_range(e, &min, &max)
                  : snd_mixer_selem_get_capture_volume_range(e, &min, &max)) < 0 ||
        max <= min)
      return std::nullopt;
    if ((playback ? snd_mixer_selem_get_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value)
                  : snd_mixer_selem_get_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, &value)) < 0)
      return std::nullopt;
    // The division rounds down: 50 in a range of 0 to 100 gives 32767. The range check above keeps
    // the divisor from being zero.
    return static_cast<uint32_t>((value - min) * kMaxMixerVolume / (max - min));
  }
  bool SetVolume(int d, int s, uint32_t volume) override {
    snd_mixer_elem_t* e = Element(d, s);
    if (e == nullptr) return false;
    long min = 0, max = 0;
    const bool playback = Playback(d);
    if ((playback ? snd_mixer_selem_get_playback_volume_range(e, &min, &max)
                  : snd_mixer_selem_get_capture_volume_range(e, &min, &max)) < 0)
      return false;
    // The reverse scaling, also rounded down: 32768 in a range of 0 to 100 gives 50. Volumes above
    // the maximum are held at it.
    const long value = min + static_cast<long>(std::min(volume, kMaxMixerVolume)) * (max - min) /
                                 static_cast<long>(kMaxMixerVolume);
    return (playback ? snd_mixer_selem_set_playback_volume_all(e, value)
                     : snd_mixer_selem_set_capture_volume_all(e, value)) == 0;
  }
  // A switch that is off is a muted line.
  std::optional<bool> Mute(int d, int s) const override {
    snd_mixer_elem_t* e = Element(d, s);
    if (e == nullptr) return std::nullopt;
    int on = 1;
    if ((Playback(d) ? snd_mixer_selem_get_playback_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on)
                     : snd_mixer_selem_get_capture_switch(e, SND_MIXER_SCHN_FRONT_LEFT, &on)) < 0)
      return std::nullopt;
    return on == 0;
  }
  bool SetMute(int d, int s, bool mute) override {
    snd_mixer_elem_t* e = Element(d, s);
    if (e == nullptr) return false;
    return (Playback(d) ? snd_mixer_selem_set_playback_switch_all(e, mute ? 0 : 1)
                        : snd_mixer_selem_set_capture_switch_all(e, mute ? 0 : 1)) == 0;
  }

 private:
  // Indexes without a check, so callers first make sure through Element that the destination
  // exists.
  bool Playback(int d) const { return destinations_[d].kind == DestinationKind::kSpeakers; }
  // The one range check for line numbers. The pointer returned goes into destinations_, which does
  // not change after construction.
  const Line* Find(int d, int s) const {
    if (d < 0 || d >= DestinationCount() || s < -1 || s >= SourceCount(d)) return nullptr;
    return s < 0 ? &destinations_[d].own : &destinations_[d].sources[s];
  }
  // Null both for a number out of range and for a line without an element, such as the capture
  // destination's own line, so volume and mute calls fail alike on either.
  snd_mixer_elem_t* Element(int d, int s) const {
    const Line* line = Find(d, s);
    return line != nullptr ? line->element : nullptr;
  }

  snd_mixer_t* handle_;
  std::string name_;
  std::vector<Destination> destinations_;
};

}  // namespace

int AlsaMixerCount() { return static_cast<int>(Cards().size()); }

std::unique_ptr<IMixer> OpenAlsaMixer(int id) {
  const std::vector<int> cards = Cards();
  // The id is a place in the list and not ALSA's card number: with cards 0 and 2, id 1 opens
  // "hw:2".
  if (id < 0 || id >= static_cast<int>(cards.size())) return nullptr;
  const std::string device = "hw:" + std::to_string(cards[id]);
  snd_mixer_t* handle = nullptr;
  if (snd_mixer_open(&handle, 0) < 0) return nullptr;
  if (snd_mixer_attach(handle, device.c_str()) < 0 ||
      snd_mixer_selem_register(handle, nullptr, nullptr) < 0 || snd_mixer_load(handle) < 0) {
    // Until the AlsaMixer is made, the handle has no owner and must be closed by hand.
    snd_mixer_close(handle);
    return nullptr;
  }
  char* name = nullptr;
  std::string product = device;
  if (snd_card_get_name(cards[id], &name) == 0 && name != nullptr) {
    product = name;
    // ALSA allocates the name for the caller, who must free it; without a name the product is
    // called by its device string.
    free(name);
  }
  return std::make_unique<AlsaMixer>(handle, product);
}

}  // namespace audio
