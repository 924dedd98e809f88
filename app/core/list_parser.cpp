#include "core/list_parser.h"

#include <boost/json/basic_parser_impl.hpp>

namespace ilv::detail {

ListParser::Handler::Handler(json::storage_ptr storage, std::string key, size_t runSize,
                             std::function<void(ListRun)> take, std::function<RunMemory()> runMemory)
    : storage_(std::move(storage)), key_(std::move(key)), runSize_(std::max<size_t>(runSize, 1)),
      take_(std::move(take)), runMemory_(std::move(runMemory))
{
    main_.reset(storage_);
}

void ListParser::Handler::beginElement()
{
    if (elementDepth_ != 0 || !run_.elements.empty())
        return;
    if (runMemory_) {
        RunMemory m = runMemory_();
        run_.memory = std::move(m.holder);
        runStorage_ = std::move(m.storage);
    } else {
        runStorage_ = storage_;
    }
    element_.reset(runStorage_);
    run_.elements.reserve(runSize_);
}

void ListParser::Handler::ended()
{
    if (elementDepth_ != 0)
        return;
    run_.elements.push_back(element_.release());
    element_.reset(runStorage_);
    if (run_.elements.size() >= runSize_)
        handOut();
}

void ListParser::Handler::handOut()
{
    if (run_.elements.empty())
        return;
    ListRun full = std::move(run_);
    run_ = ListRun();
    if (take_)
        take_(std::move(full));
}

bool ListParser::Handler::on_object_begin(json::error_code &)
{
    if (inList_) {
        beginElement();
        ++elementDepth_;
        return true;
    }
    if (depth_ == 0)
        topObject_ = true;
    ++depth_;
    atKey_ = false;
    return true;
}

bool ListParser::Handler::on_object_end(std::size_t n, json::error_code &)
{
    if (inList_) {
        element_.push_object(n);
        --elementDepth_;
        ended();
        return true;
    }
    main_.push_object(n);
    --depth_;
    return true;
}

bool ListParser::Handler::on_array_begin(json::error_code &)
{
    if (inList_) {
        beginElement();
        ++elementDepth_;
        return true;
    }
    if (atKey_ && ++lists_ == 1) {
        inList_ = true;
        elementDepth_ = 0;
    }
    ++depth_;
    atKey_ = false;
    return true;
}

bool ListParser::Handler::on_array_end(std::size_t n, json::error_code &)
{
    if (inList_ && elementDepth_ == 0) {
        // The list itself: what is left of it goes out, the value keeps it empty.
        handOut();
        inList_ = false;
        main_.push_array(0);
        --depth_;
        return true;
    }
    if (inList_) {
        element_.push_array(n);
        --elementDepth_;
        ended();
        return true;
    }
    main_.push_array(n);
    --depth_;
    return true;
}

bool ListParser::Handler::on_key_part(json::string_view s, std::size_t, json::error_code &)
{
    if (inList_) {
        element_.push_chars(s);
        return true;
    }
    main_.push_chars(s);
    if (depth_ == 1 && topObject_ && !key_.empty())
        topKey_.append(s.data(), s.size());
    return true;
}

bool ListParser::Handler::on_key(json::string_view s, std::size_t, json::error_code &)
{
    if (inList_) {
        element_.push_key(s);
        return true;
    }
    main_.push_key(s);
    if (depth_ == 1 && topObject_ && !key_.empty()) {
        topKey_.append(s.data(), s.size());
        atKey_ = topKey_ == key_;
        topKey_.clear();
        // Once more after the list: the parse of the whole text keeps the last.
        if (atKey_ && lists_ > 0)
            twice_ = true;
    }
    return true;
}

bool ListParser::Handler::on_string_part(json::string_view s, std::size_t, json::error_code &)
{
    if (inList_)
        beginElement();
    to().push_chars(s);
    return true;
}

bool ListParser::Handler::on_string(json::string_view s, std::size_t, json::error_code &)
{
    if (inList_)
        beginElement();
    to().push_string(s);
    atKey_ = false;
    if (inList_)
        ended();
    return true;
}

bool ListParser::Handler::on_int64(std::int64_t i, json::string_view, json::error_code &)
{
    if (inList_)
        beginElement();
    to().push_int64(i);
    atKey_ = false;
    if (inList_)
        ended();
    return true;
}

bool ListParser::Handler::on_uint64(std::uint64_t u, json::string_view, json::error_code &)
{
    if (inList_)
        beginElement();
    to().push_uint64(u);
    atKey_ = false;
    if (inList_)
        ended();
    return true;
}

bool ListParser::Handler::on_double(double d, json::string_view, json::error_code &)
{
    if (inList_)
        beginElement();
    to().push_double(d);
    atKey_ = false;
    if (inList_)
        ended();
    return true;
}

bool ListParser::Handler::on_bool(bool b, json::error_code &)
{
    if (inList_)
        beginElement();
    to().push_bool(b);
    atKey_ = false;
    if (inList_)
        ended();
    return true;
}

bool ListParser::Handler::on_null(json::error_code &)
{
    if (inList_)
        beginElement();
    to().push_null();
    atKey_ = false;
    if (inList_)
        ended();
    return true;
}

ListParser::ListParser(json::storage_ptr storage, std::string key, size_t runSize, std::function<void(ListRun)> take,
                       std::function<RunMemory()> runMemory)
    : parser_(json::parse_options(), std::move(storage), std::move(key), runSize, std::move(take), std::move(runMemory))
{
}

void ListParser::write(const char *at, size_t n, json::error_code &ec)
{
    const size_t used = parser_.write_some(true, at, n, ec);
    if (!ec && used < n) {
        ec = json::error::extra_data;
        parser_.fail(ec);
    }
}

void ListParser::finish(json::error_code &ec) { parser_.write_some(false, nullptr, 0, ec); }

json::value ListParser::release() { return parser_.handler().main_.release(); }

bool ListParser::handedOut() const
{
    const Handler &h = parser_.handler();
    return h.lists_ == 1 && !h.twice_;
}

} // namespace ilv::detail
