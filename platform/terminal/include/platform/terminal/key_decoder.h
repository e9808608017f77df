#pragma once
// Bytes typed at a terminal turned into key texts of the PC keyboard. No I/O:
// the caller feeds what it read with the time it read it, so the decoder is
// tested on plain byte strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace platform::term {

class KeyDecoder {
 public:
  // How long a lone Esc waits for the rest of a sequence before it counts as
  // the Esc key: long enough for a sequence that a remote link splits, short
  // enough that no one notices the wait.
  static constexpr std::int64_t kEscTimeoutMs = 50;
  // A sequence longer than this is no key of ours; it is dropped whole.
  static constexpr std::size_t kMaxSequence = 32;

  // timed: the bytes come from a terminal as they are typed, one read at a
  // time. An Esc and a byte that starts no sequence in one read are what the
  // terminal sends for Alt with a key, and give the PC's Alt key. An Esc that
  // ended its read is the Esc key unless the next read goes on with a key's
  // sequence. From a file or a pipe, where reads and time tell nothing, an
  // Esc before such a byte is the Esc key and the key of that byte.
  explicit KeyDecoder(bool timed = true) : timed_(timed) {}

  // Decodes the bytes of one read, which arrived at now_ms; complete keys are
  // appended to keys.
  void Feed(std::string_view bytes, std::int64_t now_ms, std::vector<KeyText>& keys);
  // Settles what waits on the timeout once now_ms has passed it: a lone Esc
  // becomes the Esc key, an unfinished sequence is dropped.
  void Expire(std::int64_t now_ms, std::vector<KeyText>& keys);
  // Settles whatever waits, as at the end of input.
  void Finish(std::vector<KeyText>& keys);
  // How many status reports (the terminal's answer to a status request,
  // which is no key) came since the last call.
  int TakeStatusReports() {
    int reports = status_reports_;
    status_reports_ = 0;
    return reports;
  }
  // When Expire has something to settle; nothing when no byte waits.
  std::optional<std::int64_t> deadline_ms() const;

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kLinuxF, kUtf8 };

  void Byte(std::uint8_t byte, std::vector<KeyText>& keys);
  void Ordinary(std::uint8_t byte, std::vector<KeyText>& keys);
  void EndSequence(std::vector<KeyText>& keys);
  void Abandon(std::vector<KeyText>& keys);
  void Reset();

  bool timed_;
  int status_reports_ = 0;
  State state_ = State::kGround;
  std::string sequence_;  // the escape sequence so far, ESC included
  bool overlong_ = false;
  // The Esc of sequence_ was the last byte of its read, so a person may have
  // pressed it alone.
  bool esc_ended_read_ = false;
  // Two Escs in one read: Alt with Esc, unless the second starts a sequence.
  bool esc_twice_ = false;
  std::int64_t started_ms_ = 0;
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  char32_t utf8_min_ = 0;
};

}  // namespace platform::term
