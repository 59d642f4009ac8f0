#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "helper/thread_pool.hpp"
#include "writers/output_file.hpp"

// A long run of items (numbers, faces, lines) written to an OutputFile: straight into the file's
// buffer in the caller's thread, or, given a pool of several threads and a run long enough to pay
// for it, formatted in chunks on the pool and written in order by the caller. Every item is
// formatted by the same code either way, so the bytes do not depend on the thread count.
namespace vantor::writers::writer_helper {

// What one item may take: `most` is reserved before each item (at most
// OutputFile::kMinBufferBytes); `typical` sizes the chunks.
struct ItemRoom {
  std::size_t most;
  std::size_t typical;
};

// A chunk's buffer, and the chunks in flight per thread: about 2 MiB of text per thread. Many
// small chunks rather than a few large ones keep work queued for a thread that finished its own,
// so the caller rarely waits while it writes.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 19;
inline constexpr std::size_t kChunksPerThread = 4;

// Writes items [0, count). `cursor_at(begin)` returns a cursor standing at item `begin`: called
// as `cursor(p)` it writes the next item at `p` and returns the end of what it wrote. Cursors are
// made in the caller's thread in increasing order of `begin` (so `cursor_at` may carry state from
// one call to the next); each is then used by one thread at a time.
template <class CursorAt>
void write_sequence(OutputFile& file, helper::ThreadPool* pool, std::size_t count, ItemRoom room,
                    CursorAt&& cursor_at) {
  const std::size_t usable = kChunkBytes - room.most;
  // Chunks aim at three quarters of their buffer, so that items a little longer than typical
  // still fit.
  const auto chunk_items = [usable](std::size_t item_bytes) {
    return std::max<std::size_t>(1, usable / 4 * 3 / item_bytes);
  };
  std::size_t per_chunk = chunk_items(std::max<std::size_t>(1, room.typical));
  if (pool == nullptr || pool->threads() < 2 || count <= 2 * per_chunk) {
    auto cursor = cursor_at(std::size_t{0});
    for (std::size_t i = 0; i < count; ++i) file.commit(cursor(file.reserve(room.most)));
    return;
  }

  using Cursor = decltype(cursor_at(std::size_t{0}));

  struct Chunk {
    std::unique_ptr<char[]> buffer;
    std::optional<Cursor> cursor;
    std::size_t begin = 0;
    std::size_t end = 0;   // one past the chunk's last item
    std::size_t stop = 0;  // where formatting stopped: `end`, or earlier when the buffer filled
    std::size_t used = 0;  // bytes formatted
    helper::ThreadPool::TaskHandle task;
  };

  std::vector<Chunk> chunks(kChunksPerThread * pool->threads());

  // Tasks refer to their chunk: none may outlive this frame, even when something throws.
  struct Drain {
    helper::ThreadPool& pool;
    std::vector<Chunk>& chunks;

    ~Drain() {
      for (Chunk& c : chunks) {
        try {
          if (c.task) pool.wait(c.task);
        } catch (...) {  // the first exception is already on its way
        }
      }
    }
  } drain{*pool, chunks};

  std::size_t next = 0;
  const auto submit = [&](Chunk& c) {
    if (!c.buffer) c.buffer = std::make_unique_for_overwrite<char[]>(kChunkBytes);
    c.begin = next;
    c.end = next + std::min(per_chunk, count - next);
    c.cursor.emplace(cursor_at(c.begin));
    next = c.end;
    c.task = pool->submit([&c, usable] {
      char* const start = c.buffer.get();
      char* const limit = start + usable;
      char* p = start;
      std::size_t i = c.begin;
      for (; i < c.end && p <= limit; ++i) p = (*c.cursor)(p);
      c.stop = i;
      c.used = static_cast<std::size_t>(p - start);
    });
  };

  for (Chunk& c : chunks) {
    if (next == count) break;
    submit(c);
  }
  for (std::size_t k = 0; chunks[k].task; k = (k + 1) % chunks.size()) {
    Chunk& c = chunks[k];
    pool->wait(c.task);
    c.task.reset();
    file.write_through({c.buffer.get(), c.used});
    // Items longer than guessed did not all fit: the rest goes straight to the file.
    for (std::size_t i = c.stop; i < c.end; ++i) file.commit((*c.cursor)(file.reserve(room.most)));
    if (c.stop > c.begin) {
      // Later chunks are sized by the items of the one just written.
      const std::size_t items = c.stop - c.begin;
      const std::size_t average = (c.used + items - 1) / items;
      per_chunk = chunk_items(std::max<std::size_t>(1, average));
    }
    if (next < count) submit(c);
  }
}

// Writes items [0, count) with `format(p, i)`, which writes item i at p and returns its end.
template <class Format>
void write_items(OutputFile& file, helper::ThreadPool* pool, std::size_t count, ItemRoom room,
                 const Format& format) {
  write_sequence(file, pool, count, room, [&format](std::size_t begin) {
    return [&format, i = begin](char* p) mutable { return format(p, i++); };
  });
}

// Writes the items of several lists as one run with `format(p, item, list, i)`, where `list`
// is the item's list and `i` its index in the whole run.
template <class T, class Format>
void write_lists(OutputFile& file, helper::ThreadPool* pool,
                 std::span<const std::span<const T>> lists, ItemRoom room, const Format& format) {
  std::size_t count = 0;
  for (std::span<const T> list : lists) count += list.size();
  write_sequence(file, pool, count, room, [&format, lists](std::size_t begin) {
    std::size_t list = 0;
    std::size_t local = begin;
    while (list < lists.size() && local >= lists[list].size()) local -= lists[list++].size();
    return [&format, lists, list, local, i = begin](char* p) mutable {
      while (local == lists[list].size()) {
        ++list;
        local = 0;
      }
      return format(p, lists[list][local++], list, i++);
    };
  });
}

}  // namespace vantor::writers::writer_helper
