// The five screen sizes have one table (base/screen.h): the dialog's list is
// made from it, the capture tool and the browser entry check against it, and
// the web page, which shows its form before the program is loaded, keeps its
// own list in HTML: this test holds that list to the table.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/screen.h"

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

}  // namespace
