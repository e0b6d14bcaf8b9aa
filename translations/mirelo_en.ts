<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>AccountReplies</name>
    <message>
        <source>验证码已发送</source>
        <translation>Verification code sent</translation>
    </message>
    <message>
        <source>发送失败 (错误码: %1)</source>
        <translation>Sending failed (error code: %1)</translation>
    </message>
    <message>
        <source>发送失败: 服务器未确认发送</source>
        <translation>Sending failed: the server did not confirm</translation>
    </message>
    <message>
        <source>网络错误: %1</source>
        <translation>Network error: %1</translation>
    </message>
    <message>
        <source>服务器返回数据格式错误</source>
        <translation>The server returned malformed data</translation>
    </message>
</context>
<context>
    <name>Add_room_window</name>
    <message>
        <source>请先登录酷狗账号</source>
        <translation>Log in with your Kugou account first</translation>
    </message>
    <message>
        <source>登录后即可加入房间，与其他人一起听歌</source>
        <translation>Once logged in, join a room and listen with others</translation>
    </message>
    <message>
        <source>去登录</source>
        <translation>Log in</translation>
    </message>
</context>
<context>
    <name>AppSettings</name>
    <message>
        <source>未知的设置</source>
        <translation>Unknown setting</translation>
    </message>
</context>
<context>
    <name>AppUpdater</name>
    <message>
        <source>更新包签名无效，已取消安装</source>
        <translation>The update package signature is invalid; installation cancelled</translation>
    </message>
</context>
<context>
    <name>BarButtons</name>
    <message>
        <source>一起听时不能回到上一首</source>
        <translation>No going back while listening together</translation>
    </message>
    <message>
        <source>上一首</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>下一首</source>
        <translation>Next</translation>
    </message>
</context>
<context>
    <name>BarCentre</name>
    <message>
        <source>播放控制</source>
        <translation>Playback controls</translation>
    </message>
</context>
<context>
    <name>BarLyric</name>
    <message>
        <source>Mirelo音乐</source>
        <translation>Mirelo Music</translation>
    </message>
</context>
<context>
    <name>BarProgressTrack</name>
    <message>
        <source>播放进度</source>
        <translation>Playback position</translation>
    </message>
</context>
<context>
    <name>BarSongInfo</name>
    <message>
        <source>打开播放页</source>
        <translation>Open the now playing page</translation>
    </message>
    <message>
        <source>默认歌曲</source>
        <translation>No song</translation>
    </message>
    <message>
        <source>默认歌手</source>
        <translation>No artist</translation>
    </message>
</context>
<context>
    <name>BasicConfig</name>
    <message>
        <source>已添加至播放列表</source>
        <translation>Added to the queue</translation>
    </message>
</context>
<context>
    <name>Bottompage</name>
    <message>
        <source>播放列表</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>迷你播放器</source>
        <translation>Mini player</translation>
    </message>
    <message>
        <source>桌面歌词</source>
        <translation>Desktop lyrics</translation>
    </message>
</context>
<context>
    <name>CacheManager</name>
    <message>
        <source>缓存正在移动中</source>
        <translation>The cache is being moved</translation>
    </message>
    <message>
        <source>请选择一个文件夹</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>缓存已在该文件夹中</source>
        <translation>The cache is already in that folder</translation>
    </message>
    <message>
        <source>无法在该位置创建缓存文件夹</source>
        <translation>Cannot create a cache folder there</translation>
    </message>
    <message>
        <source>无法复制缓存文件: %1</source>
        <translation>Cannot copy the cached file: %1</translation>
    </message>
    <message>
        <source>%1，仍使用原来的缓存文件夹</source>
        <translation>%1; the old cache folder stays in use</translation>
    </message>
    <message>
        <source>缓存已移动到 %1</source>
        <translation>Cache moved to %1</translation>
    </message>
</context>
<context>
    <name>ChatTimeline</name>
    <message>
        <source>重新连接中…</source>
        <translation>Reconnecting…</translation>
    </message>
</context>
<context>
    <name>ClearCacheDialog</name>
    <message>
        <source>确认清除缓存？</source>
        <translation>Clear the cache?</translation>
    </message>
    <message>
        <source>已缓存的歌曲、歌词和封面将被删除（正在播放的歌曲除外），再次播放时需要重新下载</source>
        <translation>Cached songs, lyrics and covers will be deleted (except the song playing now) and downloaded again when played.</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>ComplexPage</name>
    <message>
        <source>正在播放: %1</source>
        <translation>Now playing: %1</translation>
    </message>
    <message>
        <source>加载更多...</source>
        <translation>Loading more...</translation>
    </message>
    <message>
        <source>— 没有更多了 —</source>
        <translation>— No more results —</translation>
    </message>
    <message>
        <source>没有找到相关歌曲</source>
        <translation>No songs found</translation>
    </message>
    <message>
        <source>换个关键词试试吧</source>
        <translation>Try other keywords</translation>
    </message>
</context>
<context>
    <name>ComplexSongRow</name>
    <message>
        <source>立即播放</source>
        <translation>Play now</translation>
    </message>
    <message>
        <source>添加到播放列表</source>
        <translation>Add to the queue</translation>
    </message>
    <message>
        <source>添加到一起听</source>
        <translation>Add to listen together</translation>
    </message>
    <message>
        <source>从我喜欢中移除</source>
        <translation>Remove from Liked</translation>
    </message>
    <message>
        <source>加入我喜欢</source>
        <translation>Add to Liked</translation>
    </message>
</context>
<context>
    <name>DesktopLyrics</name>
    <message>
        <source>Mirelo音乐</source>
        <translation>Mirelo Music</translation>
    </message>
    <message>
        <source>Mirelo音乐 - 桌面歌词</source>
        <translation>Mirelo Music - Desktop lyrics</translation>
    </message>
</context>
<context>
    <name>DesktopLyricsControls</name>
    <message>
        <source>缩小字体</source>
        <translation>Smaller text</translation>
    </message>
    <message>
        <source>放大字体</source>
        <translation>Larger text</translation>
    </message>
    <message>
        <source>横排歌词</source>
        <translation>Horizontal lyrics</translation>
    </message>
    <message>
        <source>竖排歌词</source>
        <translation>Vertical lyrics</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>锁定歌词</source>
        <translation>Lock lyrics</translation>
    </message>
    <message>
        <source>解锁歌词</source>
        <translation>Unlock lyrics</translation>
    </message>
</context>
<context>
    <name>DesktopLyricsLockTip</name>
    <message>
        <source>已锁定 - 点击解锁图标解锁</source>
        <translation>Locked - click the unlock icon to unlock</translation>
    </message>
    <message>
        <source>已解锁 - 可拖动调整</source>
        <translation>Unlocked - drag to move</translation>
    </message>
</context>
<context>
    <name>Favorites</name>
    <message>
        <source>正在播放: %1</source>
        <translation>Now playing: %1</translation>
    </message>
    <message>
        <source>我喜欢</source>
        <translation>Liked</translation>
    </message>
    <message numerus="yes">
        <source>%n首</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
    <message>
        <source>播放全部我喜欢的歌曲</source>
        <translation>Play all liked songs</translation>
    </message>
    <message>
        <source>用我喜欢的歌曲替换播放列表并开始播放</source>
        <translation>Replace the queue with the liked songs and play</translation>
    </message>
    <message>
        <source>还没有喜欢的歌曲</source>
        <translation>No liked songs yet</translation>
    </message>
    <message>
        <source>点击歌曲旁的心形按钮，喜欢的歌曲会出现在这里</source>
        <translation>Click the heart next to a song and it shows up here</translation>
    </message>
    <message>
        <source>已在播放列表中: %1</source>
        <translation>Already in the queue: %1</translation>
    </message>
</context>
<context>
    <name>Formats</name>
    <message>
        <source>%1首</source>
        <translation>%1 songs</translation>
    </message>
    <message numerus="yes">
        <source>%n首</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
    <message>
        <source>%1播放</source>
        <translation>%1 plays</translation>
    </message>
</context>
<context>
    <name>HomeBanner</name>
    <message>
        <source>每日推荐</source>
        <translation>Daily picks</translation>
    </message>
    <message>
        <source>发现你的专属旋律</source>
        <translation>Find your own melody</translation>
    </message>
    <message>
        <source>精选音乐，为你的每一个时刻匹配最完美的声音</source>
        <translation>Handpicked music, the perfect sound for every moment</translation>
    </message>
    <message>
        <source>立即播放</source>
        <translation>Play now</translation>
    </message>
</context>
<context>
    <name>HomePage</name>
    <message>
        <source>正在播放热门推荐</source>
        <translation>Playing the popular picks</translation>
    </message>
    <message>
        <source>正在播放: %1</source>
        <translation>Now playing: %1</translation>
    </message>
    <message>
        <source>精选歌单</source>
        <translation>Featured playlists</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>热门推荐</source>
        <translation>Popular picks</translation>
    </message>
</context>
<context>
    <name>HomePlaylistCard</name>
    <message>
        <source>歌单 %1</source>
        <translation>Playlist %1</translation>
    </message>
</context>
<context>
    <name>HomeTopSongCard</name>
    <message>
        <source>播放 %1 - %2</source>
        <translation>Play %1 - %2</translation>
    </message>
</context>
<context>
    <name>Leftpage</name>
    <message>
        <source>Mirelo精选</source>
        <translation>Mirelo picks</translation>
    </message>
    <message>
        <source>一起听歌</source>
        <translation>Listen together</translation>
    </message>
    <message>
        <source>我的歌单</source>
        <translation>My playlists</translation>
    </message>
    <message>
        <source>播放列表</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>最近播放</source>
        <translation>Recently played</translation>
    </message>
    <message>
        <source>我喜欢</source>
        <translation>Liked</translation>
    </message>
    <message>
        <source>我喜欢的歌曲</source>
        <translation>Liked songs</translation>
    </message>
</context>
<context>
    <name>LoadFailureLine</name>
    <message>
        <source>加载失败，请检查网络</source>
        <translation>Loading failed, check the network</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
</context>
<context>
    <name>LocalMusic</name>
    <message>
        <source>播放列表</source>
        <translation>Queue</translation>
    </message>
    <message numerus="yes">
        <source>共%n首</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
    <message>
        <source>播放列表是空的</source>
        <translation>The queue is empty</translation>
    </message>
    <message>
        <source>搜索或打开歌单，点击播放的歌曲会加入这里</source>
        <translation>Search or open a playlist; the songs you play are added here</translation>
    </message>
</context>
<context>
    <name>LocalMusicRow</name>
    <message>
        <source>立即播放</source>
        <translation>Play now</translation>
    </message>
    <message>
        <source>从我喜欢中移除</source>
        <translation>Remove from Liked</translation>
    </message>
    <message>
        <source>加入我喜欢</source>
        <translation>Add to Liked</translation>
    </message>
    <message>
        <source>添加到一起听</source>
        <translation>Add to listen together</translation>
    </message>
</context>
<context>
    <name>LocalMusicToolbar</name>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>搜索播放列表</source>
        <translation>Search the queue</translation>
    </message>
</context>
<context>
    <name>LoginPage</name>
    <message>
        <source>请输入正确的手机号</source>
        <translation>Enter a valid phone number</translation>
    </message>
    <message>
        <source>请输入验证码</source>
        <translation>Enter the code</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>登录Mirelo音乐</source>
        <translation>Log in to Mirelo Music</translation>
    </message>
    <message>
        <source>验证码登录，无需密码</source>
        <translation>Log in with a verification code, no password needed</translation>
    </message>
    <message>
        <source>请输入手机号</source>
        <translation>Enter your phone number</translation>
    </message>
    <message>
        <source>获取验证码</source>
        <translation>Get code</translation>
    </message>
    <message>
        <source>登录中...</source>
        <translation>Logging in...</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Log in</translation>
    </message>
    <message>
        <source>使用酷狗音乐账号登录</source>
        <translation>Log in with a Kugou Music account</translation>
    </message>
</context>
<context>
    <name>LoginStatus</name>
    <message>
        <source>账号</source>
        <translation>Account</translation>
    </message>
    <message>
        <source>未登录</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>消息</source>
        <translation>Messages</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>切换到浅色主题</source>
        <translation>Switch to the light theme</translation>
    </message>
    <message>
        <source>切换到深色主题</source>
        <translation>Switch to the dark theme</translation>
    </message>
</context>
<context>
    <name>LogoRow</name>
    <message>
        <source>Mirelo音乐</source>
        <translation>Mirelo Music</translation>
    </message>
</context>
<context>
    <name>LyricParser</name>
    <message>
        <source>暂无歌词</source>
        <translation>No lyrics</translation>
    </message>
</context>
<context>
    <name>LyricTracker</name>
    <message>
        <source>Mirelo音乐！</source>
        <translation>Mirelo Music!</translation>
    </message>
</context>
<context>
    <name>MaxMin</name>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>MiniPlayer</name>
    <message>
        <source>Mirelo音乐</source>
        <translation>Mirelo Music</translation>
    </message>
    <message>
        <source>上一首</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>下一首</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>返回主界面</source>
        <translation>Back to the main window</translation>
    </message>
</context>
<context>
    <name>NoteWindow</name>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>加载失败</source>
        <translation>Loading failed</translation>
    </message>
    <message>
        <source>操作成功</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>PlayAllButton</name>
    <message>
        <source>播放全部</source>
        <translation>Play all</translation>
    </message>
</context>
<context>
    <name>PlayModeButton</name>
    <message>
        <source>列表循环</source>
        <translation>Repeat all</translation>
    </message>
    <message>
        <source>单曲循环</source>
        <translation>Repeat one</translation>
    </message>
    <message>
        <source>随机播放</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>顺序播放</source>
        <translation>In order</translation>
    </message>
    <message>
        <source>一起听时由房间决定播放顺序</source>
        <translation>The room decides the order while listening together</translation>
    </message>
    <message>
        <source>播放模式：%1</source>
        <translation>Play mode: %1</translation>
    </message>
</context>
<context>
    <name>PlayingBuffering</name>
    <message>
        <source>正在缓冲...</source>
        <translation>Buffering...</translation>
    </message>
</context>
<context>
    <name>PlayingControls</name>
    <message>
        <source>上一首</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>下一首</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>词</source>
        <translation>Lyr</translation>
    </message>
    <message>
        <source>桌面歌词</source>
        <translation>Desktop lyrics</translation>
    </message>
    <message>
        <source>关闭桌面歌词</source>
        <translation>Hide desktop lyrics</translation>
    </message>
    <message>
        <source>打开桌面歌词</source>
        <translation>Show desktop lyrics</translation>
    </message>
    <message>
        <source>播放列表</source>
        <translation>Queue</translation>
    </message>
</context>
<context>
    <name>PlayingPage</name>
    <message>
        <source>默认歌曲</source>
        <translation>No song</translation>
    </message>
    <message>
        <source>默认歌手</source>
        <translation>No artist</translation>
    </message>
    <message>
        <source>下载完成后保存: %1</source>
        <translation>Saved when the download finishes: %1</translation>
    </message>
    <message>
        <source>已保存: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>暂无歌词</source>
        <translation>No lyrics</translation>
    </message>
</context>
<context>
    <name>PlayingProgressBar</name>
    <message>
        <source>播放进度</source>
        <translation>Playback position</translation>
    </message>
</context>
<context>
    <name>PlayingSleepTimer</name>
    <message>
        <source>定时关闭：剩余 %1</source>
        <translation>Sleep timer: %1 left</translation>
    </message>
    <message>
        <source>定时关闭</source>
        <translation>Sleep timer</translation>
    </message>
    <message>
        <source>播放完当前歌曲后停止，剩余 %1</source>
        <translation>Stops after the current song, %1 left</translation>
    </message>
    <message>
        <source>定时关闭，剩余 %1</source>
        <translation>Sleep timer, %1 left</translation>
    </message>
    <message numerus="yes">
        <source>%n 分钟后</source>
        <translation>
            <numerusform>In %n minute</numerusform>
            <numerusform>In %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>播放完当前歌曲</source>
        <translation>After the current song</translation>
    </message>
    <message>
        <source>取消定时</source>
        <translation>Cancel the timer</translation>
    </message>
</context>
<context>
    <name>PlayingSongColumn</name>
    <message>
        <source>取消喜欢</source>
        <translation>Unlike</translation>
    </message>
    <message>
        <source>喜欢</source>
        <translation>Like</translation>
    </message>
    <message>
        <source>从我喜欢中移除</source>
        <translation>Remove from Liked</translation>
    </message>
    <message>
        <source>加入我喜欢</source>
        <translation>Add to Liked</translation>
    </message>
    <message>
        <source>下载</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>保存到音乐文件夹</source>
        <translation>Save to the music folder</translation>
    </message>
</context>
<context>
    <name>PlayingSpeedButton</name>
    <message>
        <source>播放速度：%1</source>
        <translation>Playback speed: %1</translation>
    </message>
    <message>
        <source>一起听时速度固定为 1.0x</source>
        <translation>The speed stays at 1.0x while listening together</translation>
    </message>
    <message>
        <source>播放速度</source>
        <translation>Playback speed</translation>
    </message>
    <message>
        <source>播放速度 %1</source>
        <translation>Playback speed %1</translation>
    </message>
</context>
<context>
    <name>PlayingTopBar</name>
    <message>
        <source>收起播放页</source>
        <translation>Close the now playing page</translation>
    </message>
    <message>
        <source>歌曲</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>评论</source>
        <translation>Comments</translation>
    </message>
    <message>
        <source>相关</source>
        <translation>Related</translation>
    </message>
    <message>
        <source>相关歌曲</source>
        <translation>Related songs</translation>
    </message>
    <message>
        <source>搜索这位歌手的歌曲</source>
        <translation>Search this artist&apos;s songs</translation>
    </message>
    <message>
        <source>最小化</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>还原</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>最大化</source>
        <translation>Maximize</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>PlaylistDetailPage</name>
    <message>
        <source>正在播放: %1</source>
        <translation>Now playing: %1</translation>
    </message>
    <message>
        <source>已添加到下一首: %1</source>
        <translation>Plays next: %1</translation>
    </message>
</context>
<context>
    <name>PlaylistManager</name>
    <message>
        <source>无法播放《%1》：缓存文件无法创建（%2）</source>
        <translation>Cannot play &quot;%1&quot;: the cache file cannot be created (%2)</translation>
    </message>
</context>
<context>
    <name>PlaylistTrackRow</name>
    <message>
        <source>立即播放</source>
        <translation>Play now</translation>
    </message>
    <message>
        <source>下一首播放</source>
        <translation>Play next</translation>
    </message>
    <message>
        <source>添加到一起听</source>
        <translation>Add to listen together</translation>
    </message>
</context>
<context>
    <name>QueuePopup</name>
    <message>
        <source>播放列表</source>
        <translation>Queue</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
</context>
<context>
    <name>QueuePopupRow</name>
    <message>
        <source>从播放列表中移除</source>
        <translation>Remove from the queue</translation>
    </message>
</context>
<context>
    <name>RecentlyPlayed</name>
    <message>
        <source>最近播放</source>
        <translation>Recently played</translation>
    </message>
    <message numerus="yes">
        <source>%n首</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
    <message>
        <source>还没有播放记录</source>
        <translation>Nothing played yet</translation>
    </message>
    <message>
        <source>播放过的歌曲会出现在这里</source>
        <translation>The songs you play show up here</translation>
    </message>
    <message>
        <source>正在播放: %1</source>
        <translation>Now playing: %1</translation>
    </message>
    <message>
        <source>已在播放列表中: %1</source>
        <translation>Already in the queue: %1</translation>
    </message>
</context>
<context>
    <name>RecentlyPlayedRow</name>
    <message>
        <source>立即播放</source>
        <translation>Play now</translation>
    </message>
    <message>
        <source>添加到播放列表</source>
        <translation>Add to the queue</translation>
    </message>
    <message>
        <source>添加到一起听</source>
        <translation>Add to listen together</translation>
    </message>
    <message>
        <source>从我喜欢中移除</source>
        <translation>Remove from Liked</translation>
    </message>
    <message>
        <source>加入我喜欢</source>
        <translation>Add to Liked</translation>
    </message>
</context>
<context>
    <name>RightTopPage</name>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>RoomCard</name>
    <message>
        <source>房间 %1</source>
        <translation>Room %1</translation>
    </message>
    <message>
        <source>空闲中</source>
        <translation>Idle</translation>
    </message>
    <message numerus="yes">
        <source>%n人</source>
        <translation>
            <numerusform>%n person</numerusform>
            <numerusform>%n people</numerusform>
        </translation>
    </message>
    <message>
        <source>加入</source>
        <translation>Join</translation>
    </message>
</context>
<context>
    <name>RoomChatEntry</name>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
</context>
<context>
    <name>RoomInputBar</name>
    <message>
        <source>说点什么...</source>
        <translation>Say something...</translation>
    </message>
    <message>
        <source>发送</source>
        <translation>Send</translation>
    </message>
</context>
<context>
    <name>RoomJoinCard</name>
    <message>
        <source>请输入房间号</source>
        <translation>Enter a room number</translation>
    </message>
    <message>
        <source>正在连接...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>正在连接服务器...</source>
        <translation>Connecting to the server...</translation>
    </message>
    <message>
        <source>已连接！正在同步房间数据...</source>
        <translation>Connected! Syncing the room...</translation>
    </message>
    <message>
        <source>连接断开，正在重连...</source>
        <translation>Disconnected, reconnecting...</translation>
    </message>
    <message>
        <source>连接失败，请检查网络或稍后重试</source>
        <translation>Connection failed, check the network or try again later</translation>
    </message>
    <message>
        <source>加入房间，一起嗨歌吧！</source>
        <translation>Join a room and enjoy music together!</translation>
    </message>
    <message>
        <source>%1  ·  将以该账号加入房间</source>
        <translation>%1  ·  joins the room with this account</translation>
    </message>
    <message>
        <source>输入房间号，若无该房间将自动创建</source>
        <translation>Room number (created if it does not exist)</translation>
    </message>
    <message>
        <source>连接中...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>开始一起听！</source>
        <translation>Start listening together!</translation>
    </message>
</context>
<context>
    <name>RoomLeaveDialog</name>
    <message>
        <source>确认离开房间？</source>
        <translation>Leave the room?</translation>
    </message>
    <message>
        <source>离开后将无法继续与好友同步听歌</source>
        <translation>You will stop listening in sync with your friends</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>离开</source>
        <translation>Leave</translation>
    </message>
</context>
<context>
    <name>RoomListSection</name>
    <message>
        <source>当前活跃房间</source>
        <translation>Active rooms</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>暂无活跃房间</source>
        <translation>No active rooms</translation>
    </message>
    <message>
        <source>输入房间号创建一个吧</source>
        <translation>Enter a room number to create one</translation>
    </message>
</context>
<context>
    <name>RoomMemberPanel</name>
    <message>
        <source>在线用户</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>未知用户</source>
        <translation>Unknown user</translation>
    </message>
</context>
<context>
    <name>RoomQueueDrawer</name>
    <message>
        <source>播放列表</source>
        <translation>Queue</translation>
    </message>
    <message numerus="yes">
        <source>%n首</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
    <message>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>下一首</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>刷新</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>RoomQueueRow</name>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>置顶</source>
        <translation>Move to top</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>RoomTopBar</name>
    <message numerus="yes">
        <source>%n 人在线</source>
        <translation>
            <numerusform>%n online</numerusform>
            <numerusform>%n online</numerusform>
        </translation>
    </message>
    <message>
        <source>离开房间</source>
        <translation>Leave room</translation>
    </message>
</context>
<context>
    <name>Search</name>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>搜索歌曲、歌手</source>
        <translation>Search songs, artists</translation>
    </message>
</context>
<context>
    <name>SearchHistory</name>
    <message>
        <source>搜索历史</source>
        <translation>Search history</translation>
    </message>
    <message>
        <source>清空搜索历史</source>
        <translation>Clear the search history</translation>
    </message>
</context>
<context>
    <name>SearchHotList</name>
    <message>
        <source>热搜榜</source>
        <translation>Trending searches</translation>
    </message>
</context>
<context>
    <name>ServiceSettings</name>
    <message>
        <source>请输入以 http:// 或 https:// 开头的完整地址</source>
        <translation>Enter a full address starting with http:// or https://</translation>
    </message>
    <message>
        <source>请输入以 ws:// 或 wss:// 开头的完整地址，多个地址用逗号分隔</source>
        <translation>Enter full addresses starting with ws:// or wss://, separated by commas</translation>
    </message>
    <message>
        <source>找不到该证书文件</source>
        <translation>Certificate file not found</translation>
    </message>
    <message>
        <source>该文件中没有 PEM 格式的证书</source>
        <translation>The file holds no PEM certificate</translation>
    </message>
    <message>
        <source>无法写入设置文件</source>
        <translation>Cannot write the settings file</translation>
    </message>
</context>
<context>
    <name>SettingsAddressRow</name>
    <message>
        <source>已保存，立即生效</source>
        <translation>Saved, in effect now</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存%1</source>
        <translation>Save %1</translation>
    </message>
    <message>
        <source>当前由环境变量指定，此处的设置在未设置该变量时使用</source>
        <translation>Set by an environment variable now; this setting applies when the variable is not set</translation>
    </message>
</context>
<context>
    <name>SettingsOptionRow</name>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>不限制</source>
        <translation>No limit</translation>
    </message>
    <message numerus="yes">
        <source>已清除 %n 个缓存文件</source>
        <translation>
            <numerusform>Cleared %n cached file</numerusform>
            <numerusform>Cleared %n cached files</numerusform>
        </translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>服务</source>
        <translation>Services</translation>
    </message>
    <message>
        <source>音乐服务地址</source>
        <translation>Music service address</translation>
    </message>
    <message>
        <source>已保存，之后的请求使用新地址</source>
        <translation>Saved, the next requests use the new address</translation>
    </message>
    <message>
        <source>一起听服务器</source>
        <translation>Listen together server</translation>
    </message>
    <message>
        <source>ws://127.0.0.1:3001，多个地址用逗号分隔</source>
        <translation>ws://127.0.0.1:3001, separate several addresses with commas</translation>
    </message>
    <message>
        <source>已保存，下次进入房间时生效</source>
        <translation>Saved, in effect when you next join a room</translation>
    </message>
    <message>
        <source>额外信任的证书</source>
        <translation>Extra trusted certificate</translation>
    </message>
    <message>
        <source>PEM 证书文件路径，可留空</source>
        <translation>Path of a PEM certificate file, optional</translation>
    </message>
    <message>
        <source>已保存，下次连接时生效</source>
        <translation>Saved, in effect from the next connection</translation>
    </message>
    <message>
        <source>外观</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>主题</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>深色</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>浅色</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>当前由环境变量 MIRELO_LANGUAGE 指定</source>
        <translation>Set by the MIRELO_LANGUAGE environment variable</translation>
    </message>
    <message>
        <source>重新启动后生效</source>
        <translation>Takes effect after a restart</translation>
    </message>
    <message>
        <source>跟随系统</source>
        <translation>System</translation>
    </message>
    <message>
        <source>行为</source>
        <translation>Behaviour</translation>
    </message>
    <message>
        <source>关闭主面板时</source>
        <translation>When closing the main window</translation>
    </message>
    <message>
        <source>最小化到托盘</source>
        <translation>Minimize to the tray</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>启动时最小化到托盘</source>
        <translation>Start minimized to the tray</translation>
    </message>
    <message>
        <source>下次启动时生效</source>
        <translation>Takes effect at the next start</translation>
    </message>
    <message>
        <source>启动时显示桌面歌词</source>
        <translation>Show desktop lyrics at start</translation>
    </message>
    <message>
        <source>切歌时桌面通知</source>
        <translation>Notify when the song changes</translation>
    </message>
    <message>
        <source>显示封面、歌名和歌手</source>
        <translation>Shows the cover, title and artist</translation>
    </message>
    <message>
        <source>缓存</source>
        <translation>Cache</translation>
    </message>
    <message>
        <source>缓存位置</source>
        <translation>Cache location</translation>
    </message>
    <message>
        <source>正在移动…</source>
        <translation>Moving…</translation>
    </message>
    <message>
        <source>更改位置</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>已用空间</source>
        <translation>Space used</translation>
    </message>
    <message>
        <source>歌曲 %1&#x3000;·&#x3000;歌词 %2&#x3000;·&#x3000;封面 %3</source>
        <translation>Songs %1 · Lyrics %2 · Covers %3</translation>
    </message>
    <message>
        <source>缓存上限</source>
        <translation>Cache limit</translation>
    </message>
    <message>
        <source>清除缓存</source>
        <translation>Clear cache</translation>
    </message>
    <message>
        <source>选择新的缓存位置</source>
        <translation>Choose a new cache location</translation>
    </message>
</context>
<context>
    <name>Shortcuts</name>
    <message>
        <source>空格</source>
        <translation>Space</translation>
    </message>
    <message>
        <source>播放 / 暂停</source>
        <translation>Play / Pause</translation>
    </message>
    <message>
        <source>上一首</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>下一首</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>后退 / 前进 5 秒</source>
        <translation>Back / forward 5 seconds</translation>
    </message>
    <message>
        <source>音量加 / 减 5%</source>
        <translation>Volume up / down 5%</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>桌面歌词</source>
        <translation>Desktop lyrics</translation>
    </message>
    <message>
        <source>迷你播放器</source>
        <translation>Mini player</translation>
    </message>
    <message>
        <source>关闭播放页或弹窗</source>
        <translation>Close a page or dialog</translation>
    </message>
    <message>
        <source>快捷键列表</source>
        <translation>Keyboard shortcuts</translation>
    </message>
</context>
<context>
    <name>ShortcutsHelp</name>
    <message>
        <source>快捷键</source>
        <translation>Keyboard shortcuts</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>SongAddedToast</name>
    <message>
        <source>已添加至播放列表</source>
        <translation>Added to the queue</translation>
    </message>
</context>
<context>
    <name>SongSaver</name>
    <message>
        <source>无法创建文件夹 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>无法读取缓存文件</source>
        <translation>Cannot read the cached file</translation>
    </message>
    <message>
        <source>无法写入文件夹 %1</source>
        <translation>Cannot write to the folder %1</translation>
    </message>
    <message>
        <source>写入文件失败</source>
        <translation>Writing the file failed</translation>
    </message>
    <message>
        <source>无法命名文件 %1</source>
        <translation>Cannot name the file %1</translation>
    </message>
    <message>
        <source>无法保存: %1</source>
        <translation>Cannot save: %1</translation>
    </message>
    <message>
        <source>保存失败: %1</source>
        <translation>Saving failed: %1</translation>
    </message>
    <message>
        <source>下载未完成，无法保存: %1</source>
        <translation>Download not finished, cannot save: %1</translation>
    </message>
</context>
<context>
    <name>TogetherNotices</name>
    <message>
        <source>连接成功啦!</source>
        <translation>Connected!</translation>
    </message>
    <message>
        <source>正在连接websocket服务器....</source>
        <translation>Connecting to the WebSocket server....</translation>
    </message>
    <message>
        <source>websocket 连接失败</source>
        <translation>WebSocket connection failed</translation>
    </message>
</context>
<context>
    <name>Togethermusicmain</name>
    <message>
        <source>连接已断开，正在退出房间...</source>
        <translation>Disconnected, leaving the room...</translation>
    </message>
    <message>
        <source>连接失败，请检查网络后重新加入房间</source>
        <translation>Connection failed, check the network and join the room again</translation>
    </message>
</context>
<context>
    <name>TrayHandler</name>
    <message>
        <source>显示主界面</source>
        <translation>Show the main window</translation>
    </message>
    <message>
        <source>迷你播放器</source>
        <translation>Mini player</translation>
    </message>
    <message>
        <source>退出Mirelo音乐</source>
        <translation>Quit Mirelo Music</translation>
    </message>
    <message>
        <source>Mirelo音乐</source>
        <translation>Mirelo Music</translation>
    </message>
    <message>
        <source>定时关闭</source>
        <translation>Sleep timer</translation>
    </message>
    <message numerus="yes">
        <source>%n 分钟后</source>
        <translation>
            <numerusform>In %n minute</numerusform>
            <numerusform>In %n minutes</numerusform>
        </translation>
    </message>
    <message>
        <source>播放完当前歌曲</source>
        <translation>After the current song</translation>
    </message>
    <message>
        <source>取消定时</source>
        <translation>Cancel the timer</translation>
    </message>
    <message>
        <source>%1（播放完当前歌曲）</source>
        <translation>%1 (after the current song)</translation>
    </message>
    <message>
        <source>%1（剩余 %2）</source>
        <translation>%1 (%2 left)</translation>
    </message>
</context>
<context>
    <name>UpdateCheckButton</name>
    <message>
        <source>检查更新，当前版本 %1</source>
        <translation>Check for updates, current version %1</translation>
    </message>
    <message>
        <source>检查更新</source>
        <translation>Check for updates</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>无法连接更新服务</source>
        <translation>Cannot reach the update service</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>下载中...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>立即安装</source>
        <translation>Install now</translation>
    </message>
    <message>
        <source>重试下载</source>
        <translation>Retry download</translation>
    </message>
    <message>
        <source>立即更新</source>
        <translation>Update now</translation>
    </message>
    <message>
        <source>检查更新失败</source>
        <translation>Update check failed</translation>
    </message>
    <message>
        <source>发现新版本</source>
        <translation>New version available</translation>
    </message>
    <message>
        <source>已是最新版本</source>
        <translation>Up to date</translation>
    </message>
    <message>
        <source>当前版本更新内容</source>
        <translation>What&apos;s new</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>稍后再说</source>
        <translation>Later</translation>
    </message>
</context>
<context>
    <name>UserManager</name>
    <message>
        <source>未登录</source>
        <translation>Not logged in</translation>
    </message>
    <message>
        <source>用户名或密码不能为空</source>
        <translation>The user name and password must not be empty</translation>
    </message>
    <message>
        <source>手机号不能为空</source>
        <translation>The phone number must not be empty</translation>
    </message>
    <message>
        <source>手机号或验证码不能为空</source>
        <translation>The phone number and code must not be empty</translation>
    </message>
    <message>
        <source>登录失败 (错误码: %1)</source>
        <translation>Login failed (error code: %1)</translation>
    </message>
    <message>
        <source>登录失败: 服务器未返回完整的登录信息</source>
        <translation>Login failed: the server did not return complete login data</translation>
    </message>
</context>
<context>
    <name>UserMenu</name>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>未知地区</source>
        <translation>Unknown region</translation>
    </message>
    <message>
        <source>关注</source>
        <translation>Following</translation>
    </message>
    <message>
        <source>粉丝</source>
        <translation>Followers</translation>
    </message>
    <message>
        <source>好友</source>
        <translation>Friends</translation>
    </message>
    <message>
        <source>退出登录</source>
        <translation>Log out</translation>
    </message>
</context>
<context>
    <name>UserPlaylistFilterBox</name>
    <message>
        <source>搜索歌曲、歌手、专辑</source>
        <translation>Search the playlist</translation>
    </message>
    <message>
        <source>清空筛选</source>
        <translation>Clear the filter</translation>
    </message>
</context>
<context>
    <name>UserPlaylistListView</name>
    <message>
        <source>我的歌单</source>
        <translation>My playlists</translation>
    </message>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>加载更多...</source>
        <translation>Loading more...</translation>
    </message>
    <message numerus="yes">
        <source>共 %n 个歌单</source>
        <translation>
            <numerusform>%n playlist</numerusform>
            <numerusform>%n playlists</numerusform>
        </translation>
    </message>
    <message>
        <source>暂无歌单</source>
        <translation>No playlists</translation>
    </message>
</context>
<context>
    <name>UserPlaylistPage</name>
    <message>
        <source>歌单</source>
        <translation>Playlist</translation>
    </message>
    <message>
        <source>请先登录查看歌单</source>
        <translation>Log in to see your playlists</translation>
    </message>
    <message>
        <source>登录酷狗账号后，你创建和收藏的歌单会出现在这里</source>
        <translation>Log in with your Kugou account and the playlists you made and saved show up here</translation>
    </message>
    <message>
        <source>去登录</source>
        <translation>Log in</translation>
    </message>
</context>
<context>
    <name>UserPlaylistRow</name>
    <message>
        <source>未知歌单</source>
        <translation>Unknown playlist</translation>
    </message>
    <message numerus="yes">
        <source>%n 首</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UserPlaylistTrackView</name>
    <message numerus="yes">
        <source>共%n首</source>
        <translation>
            <numerusform>%n song</numerusform>
            <numerusform>%n songs</numerusform>
        </translation>
    </message>
    <message>
        <source>加载中...</source>
        <translation>Loading...</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 首</source>
        <translation>
            <numerusform>Found %n song</numerusform>
            <numerusform>Found %n songs</numerusform>
        </translation>
    </message>
    <message>
        <source>加载更多歌曲...</source>
        <translation>Loading more songs...</translation>
    </message>
    <message numerus="yes">
        <source>已加载全部 %n 首</source>
        <translation>
            <numerusform>All %n song loaded</numerusform>
            <numerusform>All %n songs loaded</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>UserTrackRow</name>
    <message>
        <source>立即播放</source>
        <translation>Play now</translation>
    </message>
    <message>
        <source>添加到播放列表</source>
        <translation>Add to the queue</translation>
    </message>
    <message>
        <source>添加到一起听</source>
        <translation>Add to listen together</translation>
    </message>
</context>
<context>
    <name>VolumeControl</name>
    <message>
        <source>音量：静音</source>
        <translation>Volume: muted</translation>
    </message>
    <message>
        <source>音量：%1%</source>
        <translation>Volume: %1%</translation>
    </message>
    <message>
        <source>%1，滚轮或 Ctrl + ↑ / ↓ 调节，Ctrl + M 静音</source>
        <translation>%1, wheel or Ctrl + ↑ / ↓ to adjust, Ctrl + M to mute</translation>
    </message>
    <message>
        <source>音量（静音）</source>
        <translation>Volume (muted)</translation>
    </message>
    <message>
        <source>音量 %1%</source>
        <translation>Volume %1%</translation>
    </message>
</context>
<context>
    <name>VolumePopup</name>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>音量 %1%</source>
        <translation>Volume %1%</translation>
    </message>
    <message>
        <source>取消静音</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>静音</source>
        <translation>Mute</translation>
    </message>
</context>
<context>
    <name>WebSocketClient</name>
    <message>
        <source>无效的服务器URL: %1</source>
        <translation>Invalid server URL: %1</translation>
    </message>
    <message>
        <source>连接已断开，请重新加入房间</source>
        <translation>Disconnected, please join the room again</translation>
    </message>
    <message>
        <source>已添加到一起听</source>
        <translation>Added to listen together</translation>
    </message>
    <message>
        <source>正在添加到一起听...</source>
        <translation>Adding to listen together...</translation>
    </message>
    <message>
        <source>添加歌曲超时，请重试</source>
        <translation>Adding the song timed out, please try again</translation>
    </message>
</context>
</TS>
