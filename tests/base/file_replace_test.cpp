// Replacing a file in one step: the content, its mode, no temporary file left, and failures that
// leave the target as it was.
#include "base/file_replace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class FileReplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/lanseeker-replace-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }

    static std::string Read(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_folder;
};

TEST_F(FileReplaceTest, WritesAndReplacesReadableByAll)
{
    const std::string target = (m_folder / "lanseeker.prom").string();
    std::string error;
    ASSERT_TRUE(ReplaceFile(target, "first\n", error)) << error;
    // A reader that opened the old file keeps reading the old content whole.
    std::ifstream reader(target, std::ios::binary);
    ASSERT_TRUE(ReplaceFile(target, std::string(100000, 'x'), error)) << error;
    std::ostringstream old;
    old << reader.rdbuf();
    EXPECT_EQ(old.str(), "first\n");
    EXPECT_EQ(Read(target), std::string(100000, 'x'));
    struct stat status { };
    ASSERT_EQ(stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
    EXPECT_EQ(Names(), std::vector<std::string>{"lanseeker.prom"});
}

TEST_F(FileReplaceTest, FailuresLeaveTheTargetAndNoTemporaryFile)
{
    const std::string target = (m_folder / "lanseeker.prom").string();
    std::string error;
    ASSERT_TRUE(ReplaceFile(target, "kept\n", error)) << error;
    // A folder where the file should be: the rename fails after the temporary file was written.
    fs::create_directory(m_folder / "taken.prom");
    fs::create_directory(m_folder / "taken.prom" / "inside");
    EXPECT_FALSE(ReplaceFile((m_folder / "taken.prom").string(), "new\n", error));
    EXPECT_NE(error.find("cannot rename"), std::string::npos) << error;
    EXPECT_FALSE(ReplaceFile((m_folder / "missing" / "lanseeker.prom").string(), "new\n", error));
    EXPECT_NE(error.find("cannot create a temporary file"), std::string::npos) << error;
    EXPECT_FALSE(ReplaceFile(m_folder.string() + "/", "new\n", error));
    EXPECT_EQ(Read(target), "kept\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"lanseeker.prom", "taken.prom"}));
}

} // namespace
