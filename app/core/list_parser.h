#pragma once
// A JSON text parsed as its pieces arrive, like json::stream_parser, that can
// hand out the elements of one long list while the rest is still parsing.

#include "core/json_fwd.h"

#include <boost/json/array.hpp>
#include <boost/json/basic_parser.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value_stack.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ilv::detail {

// The elements of a list, in the order they came, with the memory they were
// made in (when the run has its own; it outlives them).
struct ListRun {
    std::shared_ptr<void> memory;
    std::vector<json::value> elements;
};
// Memory for a run's elements: where they are made, and what keeps it.
struct RunMemory {
    json::storage_ptr storage;
    std::shared_ptr<void> holder;
};

class ListParser {
public:
    // The value is made in `storage`, which must outlive it. With a `key`,
    // when the text is an object whose member `key` is an array, its elements
    // go to `take` in runs of `runSize` as they complete, and the value holds
    // an empty array there. Each run's elements are made in memory of its own
    // from `runMemory`, or in `storage` without it, so that a run's memory
    // can go once its elements have been read.
    explicit ListParser(json::storage_ptr storage, std::string key = {}, size_t runSize = 128,
                        std::function<void(ListRun)> take = {}, std::function<RunMemory()> runMemory = {});

    // As json::stream_parser's.
    void write(const char *at, size_t n, json::error_code &ec);
    void finish(json::error_code &ec);
    json::value release();

    // Whether the value's list under `key` was handed out in runs; false when
    // there was none (or it was not an array, or the key came twice: the
    // value then holds the last as the parse of the whole text would).
    bool handedOut() const;

private:
    struct Handler {
        static constexpr std::size_t max_object_size = json::object::max_size();
        static constexpr std::size_t max_array_size = json::array::max_size();
        static constexpr std::size_t max_key_size = json::string::max_size();
        static constexpr std::size_t max_string_size = json::string::max_size();

        explicit Handler(json::storage_ptr storage, std::string key, size_t runSize, std::function<void(ListRun)> take,
                         std::function<RunMemory()> runMemory);

        bool on_document_begin(json::error_code &) { return true; }
        bool on_document_end(json::error_code &) { return true; }
        bool on_object_begin(json::error_code &);
        bool on_object_end(std::size_t n, json::error_code &);
        bool on_array_begin(json::error_code &);
        bool on_array_end(std::size_t n, json::error_code &);
        bool on_key_part(json::string_view s, std::size_t n, json::error_code &);
        bool on_key(json::string_view s, std::size_t n, json::error_code &);
        bool on_string_part(json::string_view s, std::size_t n, json::error_code &);
        bool on_string(json::string_view s, std::size_t n, json::error_code &);
        bool on_number_part(json::string_view, json::error_code &) { return true; }
        bool on_int64(std::int64_t i, json::string_view, json::error_code &);
        bool on_uint64(std::uint64_t u, json::string_view, json::error_code &);
        bool on_double(double d, json::string_view, json::error_code &);
        bool on_bool(bool b, json::error_code &);
        bool on_null(json::error_code &);
        bool on_comment_part(json::string_view, json::error_code &) { return true; }
        bool on_comment(json::string_view, json::error_code &) { return true; }

        // Where the next event goes: the element being made, or the value.
        json::value_stack &to() { return inList_ ? element_ : main_; }
        // After an event inside the list: an element that is whole joins the run.
        void ended();
        void handOut();
        // Before an element: the run it joins has its memory.
        void beginElement();

        json::storage_ptr storage_;
        json::value_stack main_;
        json::value_stack element_;
        std::string key_;
        size_t runSize_;
        std::function<void(ListRun)> take_;
        std::function<RunMemory()> runMemory_;
        json::storage_ptr runStorage_; // the current run's

        int depth_ = 0; // open objects and arrays around the next event
        bool topObject_ = false;
        std::string topKey_; // the top object's key being read
        bool atKey_ = false; // the next value is the top object's member `key`
        bool inList_ = false;
        int elementDepth_ = 0;
        int lists_ = 0; // how often the member `key` came as an array
        bool twice_ = false;
        ListRun run_;
    };

    json::basic_parser<Handler> parser_;
};

} // namespace ilv::detail
