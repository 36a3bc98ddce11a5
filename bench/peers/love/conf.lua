-- The window of the sprite benchmark: 1136 x 640 pixels, no vertical sync, nothing the benchmark does not
-- use.
function love.conf(t)
    t.identity = "wakeloop-bunnymark"
    t.version = "11.0"
    t.window.title = "love-bunnymark"
    t.window.width = 1136
    t.window.height = 640
    t.window.vsync = 0
    t.window.msaa = 0
    t.window.highdpi = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.touch = false
    t.modules.video = false
end
