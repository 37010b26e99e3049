// The chat pane's markup over node dumps (every key the chat uses,
// emoticons, members, system lines, self links, texts from outside), the
// chat box's appending, clearing and line limit, and the link rule.
#include "panels/chat_box.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/widgets/inline_object.h"
#include "panels/chat_markup.h"
#include "panels/panel_services.h"
#include "tests/panels/panel_test_support.h"

namespace {

using paneltest::DumpNodes;
using paneltest::Engine;
using paneltest::G;

// Stands in for the application's services and keeps what the chat asks to open: web addresses
// with their sign flag in one list, local paths in the other. A test can thus tell which route a
// link took, or that it took none.
class RecordingServices : public PanelServices {
 public:
  void OpenUrl(const std::string& address, int signFlag) override { opened.emplace_back(address, signFlag); }
  bool IsListedHost(const std::string& address) const override {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The closing slash keeps a longer host name that merely begins with pay.example from
    // matching.
    return address.rfind("https://pay.example/", 0) == 0;
  }
  std::vector<std::string> GetProgramFolders() const override { return folders; }
  bool OpenLocalPath(const std::string& path) override {
    local.push_back(path);
    return true;
  }
  std::vector<std::pair<std::string, int>> opened;
  std::vector<std::string> local;
  std::vector<std::string> folders;
};

// Builds a shown chat box over a small set of plain pictures and installs the recording services
// for the length of each test. The tests feed markup through the box and then read the pane's
// nodes, link map and objects directly.
class ChatBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An emoticon's picture is "cvf" followed by its code without the "#", so "#_001" needs
    // cvf_001. The member and notice pictures are named in full by their tags. A code without a
    // picture here stays plain text.
    e.AddSolid(G("cvf_001"), 20, 20, 0x00C000);
    e.AddSolid(G("cvf微笑"), 24, 24, 0x00C0C0);
    e.AddSolid(G("qz蓝钻"), 16, 16, 0xC00000);
    e.AddSolid(G("qz系统通知"), 16, 16, 0x0080FF);
    e.AddSolid(kChatBackgroundTop, 40, 10, 0x303030);
    e.AddSolid(kChatBackgroundRow, 40, 6, 0x505050);
    box = new ChatBox();
    box->SetPosition(150, 200);
    box->SetSize(240, 300);
    e.Add(box);
    box->Show();
    pane = box->GetPane();
    // A fatal failure in SetUp skips the test body, so the tests may use the pane without checking
    // it again.
    ASSERT_NE(pane, nullptr);
    SetPanelServices(&services);
  }
  // The services are a member of the fixture, so the global pointer to them has to go before the
  // fixture is destroyed.
  void TearDown() override { SetPanelServices(nullptr); }
  // Clears first, so that the dump describes this one text alone and nothing left by an earlier
  // case.
  std::string Append(const std::string& utf8) {
    box->Clear();
    box->AppendText(G(utf8.c_str()));
    return DumpNodes(*pane);
  }
  // The link runs of the pane: shown text and address.
  std::vector<std::pair<std::string, std::string>> Links() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [first, id] : pane->GetLinkMap()) {
      // The map leads from a link's first node to an object id. If that id no longer names a
      // Hyperlink the address becomes "?", which shows up in the comparison instead of crashing.
      auto* link = dynamic_cast<Hyperlink*>(pane->FindObject(id));
      std::string shown;
      // A link may be spread over several nodes. The walk joins their texts up to and including
      // the node flagged as the last one.
      for (const TextNode* n = first; n; n = n->next) {
        shown += paneltest::U(pane->NodeText(n));
        if (n->flags & TN_LINK_LAST) break;
      }
      out.emplace_back(shown, link ? paneltest::U(link->GetUrl()) : "?");
    }
    return out;
  }
  Engine e{800, 600};
  RecordingServices services;
  ChatBox* box = nullptr;
  ChatTextView* pane = nullptr;
};

TEST_F(ChatBoxTest, EveryStyleKeyOfTheChat) {
  struct Case {
    const char* markup;
    const char* dump;
  };
  // Colours carry red in the low byte: "color=00FF80" is red 00, green FF, blue 80, hence 0x80FF00
  // = 8453888. Sizes under "s" are divided by 15 (240 gives 16), "size" is taken as it is and held
  // to 30, and zero changes nothing. Each tag met while bold is on adds one to the height, so a
  // second tag turns 13 into 14. A "<>" goes back to the base style, not to the style before the
  // last tag.
  const Case cases[] = {
      {"abc", "{c=0 h=12}abc"},
      {"<c=255>red<>black", "{c=255 h=12}red{c=0 h=12}black"},
      {"<color=00FF80>x", "{c=8453888 h=12}x"},
      {"#Rx#bY", "{c=255 h=12}x{c=16711680 h=12}Y"},
      {"#xy", "{c=0 h=12}#xy"},
      {"#12ab", "{c=0 h=12}#12ab"},
      {"##a#<b#>c#/", "{c=0 h=12}#a<b>c/"},
      {"<s=240>a", "{c=0 h=16}a"},
      {"<s=180>a", "{c=0 h=12}a"},
      {"<size=20>a", "{c=0 h=20}a"},
      {"<size=50>a", "{c=0 h=30}a"},
      {"<e=b>a", "{c=0 h=13 b}a"},
      {"<e=b>a<c=255>b", "{c=0 h=13 b}a{c=255 h=14 b}b"},
      {"<s=180,c=255,e=b>a", "{c=255 h=13 b}a"},
      {"<c=255,s=240>a", "{c=255 h=16}a"},
      {"<e=u>a<>b<e=i>c", "{c=0 h=12 u}a{c=0 h=12}b{c=0 h=12 i}c"},
      {"<notify,c=255>a", "{c=0 h=12}a"},
      {"<size=0>x<s=0>y", "{c=0 h=12}xy"},
      {"<c=255>a<c=100>b<>c", "{c=255 h=12}a{c=100 h=12}b{c=0 h=12}c"},
      {"<nothing>x", "{c=0 h=12}<nothing>x"},
      {"<url_load=a,b>x", "{c=0 h=12}<url_load=a,b>x"},  // the view flag it needs is never set
      {"a<b", "{c=0 h=12}a<b"},
      {"中文<c=255>字", "{c=0 h=12}中文{c=255 h=12}字"},
  };
  for (const Case& c : cases) EXPECT_EQ(Append(c.markup), c.dump) << c.markup;
}

TEST_F(ChatBoxTest, FacesAreNamedUpToTheirSemicolon) {
  // The semicolon ends the face name, and the keys after it still apply, so b also turns red. The
  // "<>" restores the face as well as the colour.
  Append("a<face=黑体;c=255>b<>c");
  const TextNode* a = pane->NodeByIndex(0);
  const TextNode* b = pane->NodeByIndex(1);
  const TextNode* c = pane->NodeByIndex(2);
  ASSERT_TRUE(a && b && c);
  // A null face is read as an empty string, so a missing face fails the comparison rather than
  // being dereferenced.
  EXPECT_EQ(paneltest::U(a->face ? a->face : ""), "宋体");
  EXPECT_EQ(paneltest::U(b->face ? b->face : ""), "黑体");
  EXPECT_EQ(b->colour, 255u);
  EXPECT_EQ(paneltest::U(c->face ? c->face : ""), "宋体");
}

TEST_F(ChatBoxTest, EmoticonsMembersAndSystemLines) {
  struct Case {
    const char* markup;
    const char* dump;
  };
  // A code is the four bytes after the "#": "_001" is four single bytes, and 微笑 is two characters
  // of two bytes each in GBK. That is why "#_001b" leaves the b as text. Pictures from "m" and "z"
  // tags have no code and read as [图片].
  const Case cases[] = {
      {"a#_001b", "{c=0 h=12}a{obj #_001}{c=0 h=12}b"},
      {"#微笑!", "{obj #微笑}{c=0 h=12}!"},
      {"<#_001>", "{obj #_001}"},
      {"#_999x", "{c=0 h=12}#_999x"},  // no such picture: shown as typed
      {"#_0", "{c=0 h=12}#_0"},        // fewer than four bytes after "#"
      {" <m=qz蓝钻><c=14050334>甲说: <c=0>好", "{c=0 h=12} {obj [图片]}{c=14050334 h=12}甲说: {c=0 h=12}好"},
      {" <z=qz系统通知> 通知", "{c=0 h=12} {obj [图片]}{c=0 h=12} 通知"},
  };
  for (const Case& c : cases) EXPECT_EQ(Append(c.markup), c.dump) << c.markup;
}

TEST_F(ChatBoxTest, SelfLinksNeedTheirClosingMark) {
  Append("see <e=l>http://a.example/x<> now");
  EXPECT_EQ(DumpNodes(*pane, false), "see http://a.example/x now");
  EXPECT_EQ(Links(), (std::vector<std::pair<std::string, std::string>>{{"http://a.example/x", "http://a.example/x"}}));

  // Without a "<>" the opening tag is still swallowed, but its text stays plain and no link is
  // entered.
  Append("<e=l>no end");
  EXPECT_EQ(DumpNodes(*pane), "{c=0 h=12}no end");
  EXPECT_TRUE(Links().empty());

  Append("<e=l>a>b<>");  // a ">" before the "<>"
  EXPECT_TRUE(Links().empty());

  Append("<url=l>self<>");
  EXPECT_EQ(Links(), (std::vector<std::pair<std::string, std::string>>{{"self", "self"}}));

  // The "url" form shows its own address, while "url_text" shows the words after the comma. The
  // bar between them stays outside both links, which therefore count as two.
  Append("<url=http://b.example>|<url_text=http://c.example,here>");
  EXPECT_EQ(DumpNodes(*pane, false), "http://b.example|here");
  EXPECT_EQ(Links().size(), 2u);

  // With links off the tags are still consumed, so the reader sees the plain words and not the
  // markup.
  pane->EnableLinks(0);
  Append("<e=l>plain<>");
  EXPECT_EQ(DumpNodes(*pane), "{c=0 h=12}plain");
  EXPECT_TRUE(Links().empty());
}

TEST_F(ChatBoxTest, PlayersTextsOpenNoLinks) {
  // The nickname and the spoken text both come from a player, so both carry link tags here. The
  // nickname's style keys must show as typed too, while the spoken text keeps working emoticons.
  ChatSpeaker s;
  s.nickname = G("<c=255>#R坏<url=http://evil.example>");
  s.nameColour = 0xE6641E;
  s.textColour = 0x147800;
  box->Clear();
  box->AppendText(ChatPlayerLine(s, G("看 <url=http://evil.example> 和 <e=l>x<> 与 <c=255 <url_text=http://e,y>> #_001")));
  EXPECT_TRUE(Links().empty());
  // The "<e=l>" shows as text because it was neutralised. The "<>" after the x was left alone and
  // is consumed as an ordinary closing tag, so it is missing here.
  EXPECT_EQ(DumpNodes(*pane, false),
            " <c=255>#R坏<url=http://evil.example>说: 看 <url=http://evil.example> 和 <e=l>x 与 <c=255 "
            "<url_text=http://e,y>> {obj #_001}\n");

  s.member = true;
  s.administrator = true;
  box->Clear();
  box->AppendText(ChatPlayerLine(s, "hi"));
  // 15098910 is 0xE6641E, the name colour set above. An administrator's words ignore the speaker's
  // text colour and come out red, bold and larger.
  EXPECT_EQ(DumpNodes(*pane), "{c=0 h=12} {obj [图片]}{c=15098910 h=12}<c=255>#R坏<url=http://evil.example>说: "
                              "{c=255 h=17 b}hi\n");

}

TEST_F(ChatBoxTest, NeutralisingKeepsEverythingButLinks) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Only a live link tag gets a "#" in front. In "#<url=x>" the mark already escapes the bracket,
  // so nothing is added. In "##<url=x>" the two marks form one literal "#" and leave the bracket
  // live, so a third is needed. A tag that never closes cannot open a link and stays as it is.
  const Case cases[] = {
      {"<c=255>a<>#_001", "<c=255>a<>#_001"},
      {"<url=x>", "#<url=x>"},
      {"#<url=x>", "#<url=x>"},
      {"##<url=x>", "###<url=x>"},
      {"<a <url=x>>", "#<a #<url=x>>"},
      {"<e=l>t<>", "#<e=l>t<>"},
      {"<url_btn=a,b>", "#<url_btn=a,b>"},
      {"中<url=x>", "中#<url=x>"},
      {"<url=x", "<url=x"},
  };
  for (const Case& c : cases) EXPECT_EQ(paneltest::U(NeutraliseLinkKeys(G(c.in))), c.out) << c.in;
}

TEST_F(ChatBoxTest, NeutralisedTextsNeverMakeALink) {
  // Random texts of the markup's pieces, fixed seed: whatever they hold,
  // once neutralised they make no link, and the link-free ones are kept.
  const char* pieces[] = {"<", ">", "#", "##", "#<", "<>", "url=", "url=l", "e=l", "url_text=", "url_load=",
                          "url_btn=", "a,b", "http://x.example/", ";", ",", "c=255", "中", "e=b", " ", "#_001"};
  uint32_t seed = 12345;
  // A small generator of its own, with unsigned arithmetic that wraps in a defined way, gives the
  // same texts on every platform. The upper bits are used because the low bits of such a generator
  // repeat quickly.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  int kept = 0, linkedRaw = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string text;
    const int n = 1 + static_cast<int>(next() % 12);
    for (int i = 0; i < n; ++i) text += G(pieces[next() % (sizeof pieces / sizeof pieces[0])]);
    const std::string safe = NeutraliseLinkKeys(text);
    box->Clear();
    // The linked append switches links on for its own text, which makes this the strictest check:
    // a tag that survived would become a link here.
    box->AppendLinkedText(safe);
    ASSERT_TRUE(Links().empty()) << paneltest::U(text) << " -> " << paneltest::U(safe);
    // Counts texts that came through untouched, so a function that simply escaped everything would
    // not pass.
    if (safe == text) ++kept;
    box->Clear();
    box->AppendLinkedText(text);
    if (!Links().empty()) ++linkedRaw;
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(linkedRaw, 0) << "the texts do hold links before they are neutralised";
}

TEST_F(ChatBoxTest, AppendingStartsInTheChatStyleAndClearEmpties) {
  // The pane's current style is changed on purpose, because each append has to start again from
  // colour 0 and height 12.
  pane->SetTextColour(0x123456);
  pane->SetFontSize(20);
  box->AppendText("a");
  EXPECT_EQ(DumpNodes(*pane), "{c=0 h=12}a");
  box->Clear();
  EXPECT_EQ(pane->GetHead(), nullptr);
  EXPECT_EQ(pane->GetNodeCount(), 0);
  // Sixty lines of a 12-pixel font need about 720 pixels, far more than the 293 the pane shows, so
  // there is something to scroll.
  for (int i = 0; i < 60; ++i) box->AppendText("line\r\n");
  EXPECT_GT(pane->GetContentHeight(), pane->GetTextHeight());
  // The scroll position less the origin is the first visible pixel. Adding the visible height must
  // land exactly on the end of the content.
  EXPECT_EQ(pane->GetScrollY() - pane->GetOrigin() + pane->GetTextHeight(), pane->GetContentHeight())
      << "scrolled to the end";
  // Moves away from the end first, so that the next append has to scroll back by itself.
  pane->ScrollToTop();
  box->AppendText("more\r\n");
  EXPECT_EQ(pane->GetScrollY() - pane->GetOrigin() + pane->GetTextHeight(), pane->GetContentHeight());

  EXPECT_EQ(pane->GetMaxFontSize(), 30);
  box->Clear();
  box->AppendLinkedText("<size=200>big");
  EXPECT_EQ(pane->GetHead()->height, 200) << "a linked text may be large";
  EXPECT_EQ(pane->GetMaxFontSize(), 30) << "later lines may not";
  box->AppendText("<size=200>x");
  EXPECT_EQ(pane->LastNode()->height, 30);
  EXPECT_NE(pane->GetViewFlags() & RTF_LINKS, 0u);
  // Links forced on for the append only.
  pane->EnableLinks(0);
  box->Clear();
  box->AppendLinkedText("<url=http://a.example>");
  EXPECT_EQ(Links().size(), 1u);
  EXPECT_EQ(pane->GetViewFlags() & RTF_LINKS, 0u);
}

TEST_F(ChatBoxTest, ThePaneKeepsTheViewsLineLimit) {
  for (int i = 0; i < pane->GetMaxLines() + 20; ++i) box->AppendText("x\r\n");
  EXPECT_LE(pane->GetLineCount(), pane->GetMaxLines());
}

// An emoticon's object exists only while its line is on screen: a long
// pane keeps objects for what it shows, and a line scrolled back into view
// gets its objects again.
TEST_F(ChatBoxTest, AnEmoticonHasAnObjectOnlyWhileItsLineIsOnScreen) {
  // The number makes each line different while the emoticon at its start stays the same.
  for (int i = 0; i < 60; ++i) box->AppendText("#_001 " + std::to_string(i) + "\r\n");
  // Objects come and go as the engine steps, not inside the append or scroll call, so a few steps
  // pass before they are counted.
  for (int i = 0; i < 4; ++i) e.Step();
  std::vector<const TextNode*> emoticons;
  for (const TextNode* n = pane->GetHead(); n; n = n->next)
    if (n->flags & TN_OBJECT) emoticons.push_back(n);
  ASSERT_EQ(emoticons.size(), 60u);
  // A node's code holds its object's id, and 0 means it has none at present. The cast also rejects
  // an id that belongs to another kind of object.
  auto objectOf = [&](const TextNode* n) {
    return n->code ? dynamic_cast<InlineObject*>(pane->FindObject(static_cast<int32_t>(n->code))) : nullptr;
  };
  auto made = [&] {
    int count = 0;
    for (const TextNode* n : emoticons) count += objectOf(n) ? 1 : 0;
    return count;
  };
  const int shown = made();
  EXPECT_GT(shown, 0);
  // Each line is at least as high as its 20-pixel picture, so about fifteen fit into 293 pixels.
  // Thirty leaves room without letting all sixty through.
  EXPECT_LT(shown, 30) << "only the lines on screen";
  EXPECT_EQ(objectOf(emoticons.front()), nullptr);
  InlineObject* last = objectOf(emoticons.back());
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(last->IsVisible());
  EXPECT_EQ(last->GetWidthInt(), emoticons.back()->width) << "the node has its object's size";
  EXPECT_EQ(last->GetHeightInt(), emoticons.back()->height);
  // The first line has no object, yet its node already has the picture's width. Layout and
  // scrolling can therefore rely on node sizes alone.
  EXPECT_EQ(emoticons.front()->width, 20);
  // A line never shown still copies as its emoticon's code.
  EXPECT_EQ(pane->NodeText(emoticons.front()), "#_001");
  EXPECT_EQ(pane->NodeText(emoticons.back()), "#_001");

  pane->ScrollToTop();
  for (int i = 0; i < 4; ++i) e.Step();
  EXPECT_NE(objectOf(emoticons.front()), nullptr) << "shown again";
  EXPECT_EQ(objectOf(emoticons.back()), nullptr) << "scrolled away";
  // All lines are equally high, so the top of the pane shows as many emoticons as its end did.
  EXPECT_EQ(made(), shown);

  // Dropping lines and clearing leave no object behind.
  const int objects = e.om->GetObjectCount();
  // As many new lines as the pane can hold push out all sixty old ones, including those whose
  // objects exist at this moment.
  for (int i = 0; i < pane->GetMaxLines(); ++i) box->AppendText("#_001 more\r\n");
  for (int i = 0; i < 4; ++i) e.Step();
  EXPECT_LE(e.om->GetObjectCount(), objects + 2 * shown);
  box->Clear();
  for (int i = 0; i < 4; ++i) e.Step();
  EXPECT_LT(e.om->GetObjectCount(), objects - shown);
}

// The top picture is 10 high and the row picture 6. Rows therefore begin at y = 10 and repeat
// downwards, and the last one is cut off at 300.
TEST_F(ChatBoxTest, TheBackgroundIsTheTopPictureThenRows) {
  CanvasObject* bg = pane->GetBackgroundCanvas();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->PixelWidth(), 240);
  EXPECT_EQ(bg->PixelHeight(), 300);
  EXPECT_EQ(bg->GetPixelRGB(5, 5), 0x303030u);
  EXPECT_EQ(bg->GetPixelRGB(120, 5), 0x303030u) << "the middle slice stretched";
  EXPECT_EQ(bg->GetPixelRGB(235, 9), 0x303030u);
  EXPECT_EQ(bg->GetPixelRGB(5, 10), 0x505050u);
  EXPECT_EQ(bg->GetPixelRGB(200, 299), 0x505050u);
  // The text area is smaller than the picture behind it, by 12 across and 7 down.
  EXPECT_EQ(pane->GetTextWidth(), 240 - 12);
  EXPECT_EQ(pane->GetTextHeight(), 300 - 7);
}

TEST_F(ChatBoxTest, ClickedLinksFollowTheLinkRule) {
  namespace fs = std::filesystem;
  const std::string home = testenv::MakeTempDir("chatlinks");
  fs::create_directories(home + "/replays");
  fs::create_directories(home + "/../outside_chatlinks");
  services.folders = {home};
  struct Case {
    std::string url;
    std::vector<std::pair<std::string, int>> opened;
    std::vector<std::string> local;
  };
  // The drive is put before an absolute path, so dropping "C:" and turning the backslashes round
  // gives the real folder again.
  const std::string drive = "C:" + std::string(home);  // written the Windows way below
  std::string windows = drive;
  for (char& c : windows)
    if (c == '/') c = '\\';
  // A web address always opens, and the flag 1 marks the listed host. A local path opens only
  // inside the folder, is passed on in its native form, and has its ".." steps resolved before the
  // folder is compared.
  const std::vector<Case> cases = {
      {"https://pay.example/a?x=1", {{"https://pay.example/a?x=1", 1}}, {}},
      {"http://other.example/", {{"http://other.example/", 0}}, {}},
      {home + "/replays", {}, {home + "/replays"}},
      {windows + "\\replays", {}, {home + "/replays"}},
      {home + "/../outside_chatlinks", {}, {}},
      {windows + "\\..\\outside_chatlinks", {}, {}},
      {"D:\\Windows\\system32", {}, {}},
      {"/etc/passwd", {}, {}},
  };
  for (const Case& c : cases) {
    services.opened.clear();
    services.local.clear();
    pane->OpenLink(c.url);
    EXPECT_EQ(services.opened, c.opened) << c.url;
    EXPECT_EQ(services.local, c.local) << c.url;
  }
  // A symbolic link out of the folder does not lead out.
  fs::create_symlink(home + "/../outside_chatlinks", home + "/escape");
  services.local.clear();
  pane->OpenLink(home + "/escape");
  EXPECT_TRUE(services.local.empty());
  // Without services nothing opens.
  SetPanelServices(nullptr);
  services.opened.clear();
  pane->OpenLink("https://pay.example/");
  EXPECT_TRUE(services.opened.empty());
  EXPECT_EQ(DecideChatLink("https://pay.example/", nullptr).kind, ChatLinkDecision::kRefuse);
}

TEST(ChatLinkRule, LocalPathsAndTheirNativeForm) {
  struct Case {
    const char* link;
    bool local;
    const char* native;
  };
  // A local link starts with "/" or with a character, a colon and a backslash, so "C:/a" is not
  // one. "1:\a" has the shape but no drive letter: it counts as local, yet its native form is
  // empty and leads nowhere.
  const Case cases[] = {
      {"C:\\a\\b", true, "/a/b"},    {"c:\\a\\..\\b", true, "/b"}, {"/x/./y", true, "/x/y"},
      {"http://a/b", false, ""},     {"C:/a", false, ""},          {"1:\\a", true, ""},
      {"ab", false, ""},             {"", false, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLocalLinkPath(c.link), c.local) << c.link;
    EXPECT_EQ(NativeLinkPath(c.link), c.native) << c.link;
  }
  EXPECT_TRUE(PathInsideFolder("/a/b/c", "/a/b"));
  EXPECT_TRUE(PathInsideFolder("/a/b/c", "/a/b/"));
  // The comparison goes by whole path parts, so "/a/bc" is not inside "/a/b" although the text
  // begins the same. The folder itself is not inside itself either.
  EXPECT_FALSE(PathInsideFolder("/a/bc", "/a/b"));
  EXPECT_FALSE(PathInsideFolder("/a/b", "/a/b"));
  EXPECT_FALSE(PathInsideFolder("", "/a"));
}

}  // namespace
