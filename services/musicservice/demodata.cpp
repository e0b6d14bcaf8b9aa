/*
 * Holds the fixed demo catalogue as static tables and turns them into Song, Playlist and Category
 * lists on first use. buildSongs flattens fifteen three-song albums and three singles into 48
 * songs. It assigns 1-based indexes, album ids, the instrumental, duet and rap flags looked up by
 * title, and a fixed play count. Each accessor returns a reference to a function-local static
 * built once, so all callers share one list and indexes stay the same between runs. The string
 * lists supply other code; lyricPool and chorusTails feed the per-song lyric spec.
 */
#include "demodata.h"

namespace MusicService {

namespace DemoData {

namespace {

// One album row: a singers string that may hold several names separated by "、", and three titles
// with their target lengths in seconds, matched by position.
struct AlbumRow
{
    const char *name;
    const char *singers; // joined with "、"
    const char *titles[3];
    int seconds[3];
};

// Fifteen albums of three songs each, then three singles.
const AlbumRow kAlbums[] = {
    { "晚风集", "林栖", { "晚风信笺", "慢慢走回家", "路灯下的影子" }, { 212, 95, 68 } },
    { "山海集", "苏晚舟", { "海边小镇的早晨", "山谷回声", "远山在呼唤" }, { 154, 62, 247 } },
    { "拾光集", "陈砚秋", { "旧相片里的夏天", "第七个夏天", "时间的河流" }, { 118, 73, 186 } },
    { "雨巷集", "夏知遥", { "雨后的操场", "等一场雨", "青石巷口" }, { 56, 131, 84 } },
    { "星河集", "白屿", { "星光码头", "北极星坐标", "屋顶看星星" }, { 263, 77, 102 } },
    { "归途集", "江念初", { "春天的列车", "长长的站台", "旅人的口袋" }, { 45, 88, 66 } },
    { "夏日集", "周小满", { "橘子汽水", "彩虹糖罐", "骑单车去海边" }, { 41, 58, 97 } },
    { "初雪集", "温以宁", { "南方没有雪", "雪落无声的夜", "晚安小熊" }, { 143, 79, 28 } },
    { "长街集", "许听澜", { "银杏大道", "十字路口的钟", "咖啡馆的午后" }, { 61, 112, 70 } },
    { "云上集", "安若溪", { "云朵收藏家", "白日梦游记", "月亮邮差" }, { 52, 91, 168 } },
    { "灯火集", "南枝乐团", { "灯塔守夜人", "夜航船", "微光练习" }, { 124, 83, 47 } },
    { "旧信集", "沈星野", { "四季的信", "萤火来信", "落叶的信号" }, { 75, 59, 50 } },
    { "潮汐集", "苏晚舟、白屿", { "海风与你", "晴天以后", "蓝色窗台" }, { 138, 81, 64 } },
    { "远行集", "林栖", { "候鸟的地图", "纸飞机航线", "野花开满坡" }, { 99, 54, 72 } },
    { "花期集", "安若溪", { "外婆的院子", "秋千上的风", "半杯温茶" }, { 107, 63, 86 } },
};

struct SingleRow
{
    const char *title;
    const char *singers;
    int seconds;
};

const SingleRow kSingles[] = {
    { "小城日记", "周小满", 93 },
    { "星期天早晨", "许听澜", 57 },
    { "风铃与晚霞", "江念初、陈砚秋", 245 },
};

// Flags are matched by exact title, so an entry here must be spelled exactly as in the tables
// above.
const char *const kInstrumental[] = { "山谷回声", "夜航船", "落叶的信号", "星期天早晨" };
const char *const kDuets[] = { "海风与你", "晴天以后", "风铃与晚霞" };
const char *const kRap[] = { "小城日记" };

// Linear search that converts each UTF-8 entry and compares it with title.
template<typename List> bool contains(const List &list, const QString &title)
{
    for (const char *entry : list) {
        if (title == QString::fromUtf8(entry))
            return true;
    }
    return false;
}

QList<Song> buildSongs()
{
    QList<Song> out;
    // Incremented before use, so the first album gets 960101 and the fifteenth gets 960115.
    int albumId = 960100;
    for (const AlbumRow &row : kAlbums) {
        ++albumId;
        for (int i = 0; i < 3; ++i) {
            Song s;
            s.title = QString::fromUtf8(row.titles[i]);
            // Splitting on "、" turns a joint entry into separate singers; a single name gives a
            // one-element list.
            s.singers = QString::fromUtf8(row.singers).split(QStringLiteral("、"));
            s.album = QString::fromUtf8(row.name);
            s.albumId = albumId;
            s.seconds = row.seconds[i];
            out.append(s);
        }
    }
    for (const SingleRow &row : kSingles) {
        Song s;
        s.title = QString::fromUtf8(row.title);
        s.singers = QString::fromUtf8(row.singers).split(QStringLiteral("、"));
        s.album = QStringLiteral("单曲");
        // Uses the number of songs so far: the first single sees 45 and gets 960245, then come
        // 960246 and 960247.
        s.albumId = 960200 + int(out.size());
        s.seconds = row.seconds;
        out.append(s);
    }
    // Indexes are assigned after both loops, so album songs get 1..45 and singles 46..48. In the
    // play count, i = 0 gives 20000 + (104729 % 48 = 41) * 3761 = 174201.
    for (int i = 0; i < out.size(); ++i) {
        Song &s = out[i];
        s.index = i + 1;
        s.instrumental = contains(kInstrumental, s.title);
        s.duet = contains(kDuets, s.title);
        s.rap = contains(kRap, s.title);
        // A fixed, uneven popularity so the top list has a stable order.
        s.plays = 20000 + ((i * 7919 + 104729) % 48) * 3761 + (i % 5) * 911;
    }
    return out;
}

} // namespace

const QList<Song> &songs()
{
    // Built once on the first call; C++11 makes this initialisation thread-safe, and the reference
    // stays valid for the program's lifetime.
    static const QList<Song> list = buildSongs();
    return list;
}

const QList<Category> &categories()
{
    // Each category pairs a string id with the tag name that playlists use.
    static const QList<Category> list = {
        { QStringLiteral("587"), QStringLiteral("华语") },
        { QStringLiteral("583"), QStringLiteral("流行") },
        { QStringLiteral("20"), QStringLiteral("治愈") },
        { QStringLiteral("577"), QStringLiteral("轻音乐") },
        { QStringLiteral("12"), QStringLiteral("夜晚") },
        { QStringLiteral("35"), QStringLiteral("旅行") },
    };
    return list;
}

// Returns an empty string for a tag that matches no category's tagName exactly.
QString categoryIdForTag(const QString &tag)
{
    for (const Category &c : categories()) {
        if (c.tagName == tag)
            return c.id;
    }
    return QString();
}

int tagIdForTag(const QString &tag)
{
    // An unknown tag gives an empty id, and toInt on it yields 0.
    return categoryIdForTag(tag).toInt();
}

const QList<Playlist> &featuredPlaylists()
{
    // The lambda runs once to build the list, like the other statics.
    static const QList<Playlist> list = [] {
        struct Row
        {
            const char *name;
            const char *intro;
            const char *tagA;
            const char *tagB;
            int plays;
            bool calm;
        };
        const Row rows[] = {
            { "晚风里的慢歌", "傍晚散步时，让慢歌陪你把一天轻轻放下。", "治愈", "夜晚", 1284300,
              false },
            { "通勤路上的好心情", "地铁和公交上的二十分钟，也可以很明亮。", "流行", "旅行", 986512,
              false },
            { "雨天适合听的歌", "窗外下雨的时候，适合听一些温柔的声音。", "治愈", "华语", 754021,
              false },
            { "深夜自习室", "安静的旋律，陪你把最后一页写完。", "轻音乐", "夜晚", 2210450, true },
            { "海边公路旅行", "摇下车窗，沿着海岸线一路向南。", "旅行", "流行", 432118, false },
            { "小众宝藏华语", "不太有名，但一听就会喜欢的歌。", "华语", "流行", 318764, false },
            { "温柔女声精选", "轻柔的嗓音，像一杯刚好温度的茶。", "华语", "治愈", 1534092, false },
            { "周末午后咖啡", "阳光、咖啡和几首不赶时间的歌。", "轻音乐", "治愈", 687330, true },
            { "一个人的夜晚", "一个人的时候，也要好好听歌。", "夜晚", "华语", 1120876, false },
            { "清晨醒来的第一首", "从第一首歌开始，把今天过得轻快一点。", "流行", "轻音乐", 265943,
              false },
            { "城市漫游指南", "走过街角和小巷，用耳朵认识一座城。", "旅行", "华语", 198402, false },
            { "纯音乐·专注时刻", "没有歌词的旋律，让注意力回到眼前。", "轻音乐", "夜晚", 3056711,
              true },
            { "夏日汽水味", "冰镇汽水和蝉鸣，夏天就该这样听。", "流行", "治愈", 876254, false },
            { "旧时光收音机", "像从旧收音机里传来的，熟悉又温暖。", "轻音乐", "夜晚", 543209,
              true },
            { "去远方", "背上行囊出发吧，歌声会跟着你。", "旅行", "轻音乐", 412876, false },
            { "睡前故事", "关灯以后，听几首歌再慢慢睡去。", "夜晚", "治愈", 1876540, true },
            { "跑步节拍", "踩着节拍，再多跑一公里。", "流行", "旅行", 623198, false },
            { "民谣小酒馆", "木吉他和故事，适合慢慢听。", "华语", "旅行", 357621, false },
        };
        QList<Playlist> out;
        // Ids are consecutive from 3100001, so the eighteen rows get 3100001 to 3100018 in table
        // order.
        int id = 3100001;
        for (const Row &r : rows) {
            Playlist p;
            p.specialId = id++;
            p.name = QString::fromUtf8(r.name);
            p.intro = QString::fromUtf8(r.intro);
            // Tags are kept as names; categoryIdForTag maps one to an id only on an exact match
            // with a category.
            p.tags = { QString::fromUtf8(r.tagA), QString::fromUtf8(r.tagB) };
            p.playCount = r.plays;
            p.calm = r.calm;
            out.append(p);
        }
        return out;
    }();
    return list;
}

namespace {

// Converts each UTF-8 literal so the lists below can be written as plain char strings.
QStringList fromUtf8List(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

} // namespace

const QStringList &hotKeywords()
{
    static const QStringList list
        = fromUtf8List({ "晚风", "夏天", "林栖", "星光码头", "苏晚舟", "雨", "月亮邮差", "南枝乐团",
                         "海", "小城日记" });
    return list;
}

const QStringList &lyricPool()
{
    // specFor draws 15 distinct lines per song from this list, so its collision walk needs at
    // least 15 entries to end.
    static const QStringList list = fromUtf8List({
        "风吹过安静的街角", "我把心事写进信里",   "路灯一盏一盏亮起", "你说明天会放晴",
        "脚步慢慢踩着落叶", "窗外的云走得很慢",   "我们曾在操场奔跑", "那年夏天蝉声很长",
        "一杯茶凉了又温",   "时间在指尖悄悄溜走", "列车穿过金色麦田", "远方有人轻声唱歌",
        "海浪拍打着旧码头", "星星落进你的眼睛",   "把梦想折成纸飞机", "我数着回家的站台",
        "雨滴敲响玻璃窗",   "青石板上留着脚印",   "你的笑像午后阳光", "外婆在院子里乘凉",
        "秋千荡过矮矮的墙", "候鸟飞过辽阔的天",   "翻开一本旧相册",   "照片里的我们还年少",
        "灯塔守着夜的海",   "小船摇啊摇向远方",   "城市醒来在清晨",   "面包香飘过街口",
        "单车铃声叮叮当当", "风筝挂在老槐树上",   "白云像棉花糖一样", "月亮悄悄爬上屋顶",
        "我在等一封回信",   "邮差送来一片落叶",   "心跳和雨声一样轻", "你说过的话我都记得",
        "走过长长的小巷",   "橘子汽水冒着泡泡",   "彩虹挂在雨后天边", "野花开满了山坡",
        "萤火虫提着小灯笼", "四季轮换从不说话",   "春天的风暖暖的",   "冬天的雪静静的",
        "夏夜的星亮晶晶",   "秋天的叶黄澄澄",     "我们约好不说再见", "背上行囊去看海",
        "钟声敲响十二下",   "咖啡馆里放着老歌",   "微光照亮回家的路", "你是我心中的北极星",
        "把时间装进玻璃瓶", "沿着河流一直走",     "山谷里有温柔回声", "我想念那年的夏天",
        "晚风轻轻吹过发梢", "一个人也能好好生活", "手心里握着温度",   "轻轻哼着那首歌",
        "天空蓝得像海洋",   "你的背影越来越远",   "我们都在慢慢长大", "梦里有片小小的海",
        "再见了旧时光",     "明天还会更好",       "抬头看见满天星光", "路的尽头是家",
        "世界很大我不怕",   "云朵停在山顶上",     "我们唱着走过黄昏", "一盏灯等我回家",
    });
    return list;
}

const QStringList &chorusTails()
{
    // specFor appends one of these endings to the song title to form the first chorus line.
    static const QStringList list = fromUtf8List(
        { "轻轻唱", "在心上", "别走远", "慢慢来", "等着我", "不说再见", "在远方", "陪着我" });
    return list;
}

const QStringList &userPlaylistNames()
{
    static const QStringList list = fromUtf8List({
        "写作业时听",   "开车必备", "洗澡歌单",   "失眠救星", "循环一整天", "雨天收藏",
        "给未来的自己", "那年夏天", "学吉他的歌", "健身房",   "周一续命",   "晚安歌单",
        "我的珍藏",     "地铁上",   "宝藏歌手",   "出门散步", "下雨天",     "想念的人",
        "安静时刻",     "早安",     "单曲循环",
    });
    return list;
}

const QStringList &provinces()
{
    static const QStringList list
        = fromUtf8List({ "广东|广州", "浙江|杭州", "四川|成都", "北京|北京", "上海|上海",
                         "湖南|长沙", "云南|昆明", "福建|厦门" });
    return list;
}

const QStringList &occupations()
{
    static const QStringList list
        = fromUtf8List({ "学生", "设计师", "程序员", "教师", "摄影师", "自由职业" });
    return list;
}

const QStringList &signatures()
{
    static const QStringList list
        = fromUtf8List({ "今天也要好好听歌", "音乐是生活的调味料", "把喜欢的歌都收藏起来", "" });
    return list;
}

} // namespace DemoData

} // namespace MusicService
