#include "engine/block_writer.h"

#include <algorithm>
#include <utility>

#include "threads/thread_policy.h"

namespace tuvo {

BlockWriter::BlockWriter(platform::ReplacementFile& file)
    : file_(file),
      ring_(Ring<std::string>::Role::kThreadDrains,
            std::vector<std::string>(
                std::max<std::size_t>(CurrentThreadPolicy().write_blocks_queued, 1)),
            [this](std::string& block, const std::stop_token&) {
              file_.Write(block.data(), block.size());
              return true;  // the bytes stay, to be written over
            }) {}

void BlockWriter::Write(std::string& block) {
  std::string* free = ring_.Take();  // an emptied buffer, or the failure
  // Swapping moves the bytes without a copy; the block must not be touched after Give, when the
  // thread owns it.
  std::swap(*free, block);
  ring_.Give();
}

}  // namespace tuvo
