#pragma once
// A JSON text parsed as its pieces arrive, like json::stream_parser, that can
// hand out one long list's elements as texts of their own, to be parsed
// elsewhere while the rest goes on.

#include "core/json_fwd.h"

#include <boost/json/array.hpp>
#include <boost/json/basic_parser.hpp>
#include <boost/json/object.hpp>
#include <boost/json/string.hpp>
#include <boost/json/value_stack.hpp>

#include <functional>
#include <string>

namespace ilv::detail {

class ListParser {
public:
    // The value is made in `storage`, which must outlive it. With a `key`,
    // when the text is an object whose member `key` is an array, the array's
    // elements are not parsed here: they go to `take` in runs of `runSize`,
    // each run the JSON text of an array of those elements, and the value
    // holds an empty array there. A run is handed out as soon as its last
    // element has come; an element that is not JSON shows when its run is
    // parsed.
    explicit ListParser(json::storage_ptr storage, std::string key = {}, size_t runSize = 128,
                        std::function<void(std::string)> take = {});

    // As json::stream_parser's.
    void write(const char *at, size_t n, json::error_code &ec);
    void finish(json::error_code &ec);
    json::value release();

    // Whether the value's list under `key` was handed out in runs; false when
    // there was none (or it was not an array, or the key came twice: the
    // value then holds the last as the parse of the whole text would).
    bool handedOut() const;

private:
    // Builds the value as stream_parser's does, and notes whether the key
    // comes again after its list was handed out.
    struct Handler {
        static constexpr std::size_t max_object_size = json::object::max_size();
        static constexpr std::size_t max_array_size = json::array::max_size();
        static constexpr std::size_t max_key_size = json::string::max_size();
        static constexpr std::size_t max_string_size = json::string::max_size();

        Handler(json::storage_ptr storage, std::string key, const int *lists);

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

        json::value_stack stack;
        std::string key;
        const int *lists;   // the lists handed out so far
        int depth = 0;      // open objects and arrays around the next event
        std::string topKey; // the top object's key being read
        bool twice = false;
    };

    void feed(const char *at, size_t n, json::error_code &ec);
    // Scans the list's bytes from `at`; returns where the list ended (its
    // closing bracket), or `end` when it goes on.
    const char *scanList(const char *at, const char *end, json::error_code &ec);
    void handOut();

    std::string key_;
    size_t runSize_;
    std::function<void(std::string)> take_;
    int lists_ = 0;
    json::basic_parser<Handler> parser_;

    // Where the scan of the text is, outside strings.
    int depth_ = 0;
    bool started_ = false; // the first token seen
    bool topObject_ = false;
    bool inString_ = false;
    bool escaped_ = false;
    // At the top object's level: the last string's bytes, whether it is a key
    // (a colon followed), and whether that key is `key`.
    std::string lastString_;
    bool collecting_ = false;
    bool afterString_ = false;
    bool atKey_ = false;

    // In the list.
    bool inList_ = false;
    int elementDepth_ = 0;
    size_t elements_ = 0;        // whole in the run, and the one begun
    bool begun_ = false;         // the element after the last comma has begun
    bool expectElement_ = false; // a comma came: another element must
    std::string run_;
    size_t runReserve_ = 0;
};

} // namespace ilv::detail
