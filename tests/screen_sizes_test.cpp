// The five screen sizes have one table (base/screen.h): the dialog's list is
// made from it, the capture tool and the browser entry check against it, and
// the web page, which shows its form before the program is loaded, keeps its
// own list in HTML: this test holds that list to the table, and the page's
// list of parts to start at to the parts' names.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/screen.h"
#include "parts/part_table.h"

namespace {

TEST(ScreenSizes, WebPageOffersExactlyTheTableWithTheDefaultSelected) {
    std::ifstream in(std::string(VORMARK_SOURCE_DIR) + "/web/index.html");
    ASSERT_TRUE(in) << "web/index.html not found";
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    size_t from = page.find("<select id=\"resolution\">");
    size_t to = page.find("</select>", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string list = page.substr(from, to - from);
    std::regex option("<option value=\"(\\d+)x(\\d+)\"( selected)?>");
    std::vector<ScreenSize> sizes;
    int selected = -1;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), option); it != std::sregex_iterator(); ++it) {
        if ((*it)[3].matched) selected = (int)sizes.size();
        sizes.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
    }
    ASSERT_EQ((int)sizes.size(), kScreenSizeCount);
    for (int i = 0; i < kScreenSizeCount; i++) {
        EXPECT_EQ(sizes[i].width, ScreenSizes[i].width) << "item " << i;
        EXPECT_EQ(sizes[i].height, ScreenSizes[i].height) << "item " << i;
    }
    EXPECT_EQ(selected, kDefaultScreenSize);
}

// The page's choice of where to start keeps its own list of the parts too:
// the beginning, then each part by its number and the program's name for it.
TEST(ScreenSizes, WebPageOffersTheBeginningAndEveryPartByItsName) {
    std::ifstream in(std::string(VORMARK_SOURCE_DIR) + "/web/index.html");
    ASSERT_TRUE(in) << "web/index.html not found";
    std::stringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    size_t from = page.find("<select id=\"start\">");
    size_t to = page.find("</select>", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    std::string list = page.substr(from, to - from);
    std::regex option("<option value=\"([^\"]*)\"( selected)?>([^<]*)</option>");
    std::vector<std::string> values, labels;
    int selected = -1;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), option); it != std::sregex_iterator(); ++it) {
        if ((*it)[2].matched) selected = (int)values.size();
        values.push_back((*it)[1]);
        labels.push_back((*it)[3]);
    }
    ASSERT_EQ((int)values.size(), kPartCount + 1);
    EXPECT_EQ(values[0], "");
    EXPECT_EQ(selected, 0);
    for (int n = 1; n <= kPartCount; n++) {
        EXPECT_EQ(values[n], "part=" + std::to_string(n));
        EXPECT_EQ(labels[n], "part " + std::to_string(n) + ", " + PartName(n));
    }
}

}  // namespace
