#include "support/program_run.h"

#include "app/bulletin_app.h"

void ProgramRun::run(const std::vector<std::string>& args)
{
    std::vector<std::string> storage{"quillory"};
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    TBulletinApp app(static_cast<int>(storage.size()), argv.data());
    app.run();
    session = app.readingSession();
}
