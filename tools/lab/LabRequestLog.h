#pragma once

#include <cstdio>

// What the lab's server prints of one request: gathered in memory while the request is served, then
// written to the output whole, under one lock, when the log ends. Requests served at once on the server's
// threads so never mix their lines.
class LabRequestLog {
public:
    explicit LabRequestLog(std::FILE* out);
    ~LabRequestLog();
    LabRequestLog(const LabRequestLog&) = delete;
    LabRequestLog& operator=(const LabRequestLog&) = delete;

    // Where this request's lines go; the output itself when memory for them cannot be had.
    std::FILE* stream() const { return _buffer ? _buffer : _out; }

private:
    std::FILE* _out;
    std::FILE* _buffer = nullptr;
    char* _text = nullptr;
    std::size_t _length = 0;
};
