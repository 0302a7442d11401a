#pragma once
// A dial-up device that dials nothing: it logs each operation (never the
// password) and answers as configured.

#include <functional>
#include <string>

#include "platform/dialup/dialup.h"

namespace dialup {

class CSimulatedDialUp : public IDialUp {
 public:
  using Log = std::function<void(const std::string& line)>;
  CSimulatedDialUp(bool answer, Log log) : answer_(answer), log_(std::move(log)) {}

  void Prepare() override;
  bool Dial(const std::string& entry, const std::string& number, const std::string& user,
            const std::string& password) override;
  bool HangUp() override;

 private:
  bool answer_;
  Log log_;
};

}  // namespace dialup
