/*
 * Writes the benchmark's large input files: expired records, one endless line, or repeated
 * bulletin text. Each function opens an Output, feeds it pieces and returns what finish reports.
 * Write errors are remembered and not acted on at once, so the result is known only after finish.
 */
#include "scale_inputs.h"

#include <cstdio>
#include <vector>

#include "bench_inputs.h"

namespace bench {

namespace {

class Output {
public:
    Output(const std::string& path, std::string& error) : path_(path), error_(error)
    {
        f_ = std::fopen(path.c_str(), "wb");
        if (!f_)
            error_ = "cannot create " + path;
    }
    // Closes the file when finish was not reached; finish clears f_, so it is not closed twice.
    ~Output()
    {
        if (f_)
            std::fclose(f_);
    }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;
    bool ok() const { return f_ != nullptr; }
    void put(const char* data, std::size_t n)
    {
        if (f_ && std::fwrite(data, 1, n, f_) != n)
            failed_ = true;
    }
    bool finish()
    {
        if (!f_)
            return false;
        // The result of fclose counts, because buffered bytes may fail to reach the disk only
        // then.
        bool good = !failed_ && std::fclose(f_) == 0;
        f_ = nullptr;
        if (!good)
            error_ = "cannot write " + path_;
        return good;
    }

private:
    std::string path_;
    std::string& error_;
    std::FILE* f_ = nullptr;
    bool failed_ = false;
};

}  // namespace

bool writeExpiredConfig(const std::string& path, long records, std::string& error)
{
    Output out(path, error);
    if (!out.ok())
        return false;
    // Even the largest 64-bit number gives 87 characters, so nothing is cut and n is the true
    // length.
    char line[96];
    for (long i = 0; i < records; ++i) {
        int n = std::snprintf(line, sizeof line,
                              "OLD%07ld.TXT,Expired bulletin number %ld,R,930101,931231\n", i, i);
        out.put(line, static_cast<std::size_t>(n));
    }
    return out.finish();
}

bool writeOneLine(const std::string& path, std::size_t bytes, std::string& error)
{
    Output out(path, error);
    if (!out.ok())
        return false;
    std::vector<char> block(1 << 20);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>('a' + i % 26);
    // For 10000000 bytes: nine full blocks, then 562816.
    for (std::size_t done = 0; done < bytes;) {
        std::size_t n = std::min(block.size(), bytes - done);
        out.put(block.data(), n);
        done += n;
    }
    return out.finish();
}

bool writeText(const std::string& path, std::size_t bytes, std::string& error)
{
    Output out(path, error);
    if (!out.ok())
        return false;
    std::string all;
    for (int i = 0; i < bulletinLineTotal; ++i)
        all += bulletinLine(i) + '\n';
    // The last copy is cut to size, perhaps inside a line. `all` must not be empty, or done would
    // never advance.
    for (std::size_t done = 0; done < bytes;) {
        std::size_t n = std::min(all.size(), bytes - done);
        out.put(all.data(), n);
        done += n;
    }
    return out.finish();
}

}  // namespace bench
