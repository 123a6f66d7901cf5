// The viewer's way into the replacement policy, the same on every OS that
// builds it: the OS opens the target its path names, and the policy decides.
#include "platform/native.h"
#include "platform/native_file_system.h"

namespace vorlux {

Replaced replaceNativeFile(const std::string& path, ContentProducer& content, std::string& reason,
                           const TargetCheck& check) {
  const std::unique_ptr<ReplacementPrimitives> target = nativeTarget(path, check, reason);
  if (!target) return Replaced::failed;
  const Replaced replaced = replaceWhole(*target, content);
  if (!succeeded(replaced)) reason = target->failureReason();
  return replaced;
}

}  // namespace vorlux
