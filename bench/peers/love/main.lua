-- The sprite benchmark on LOVE 11, measured as engine-demo's bunnymark measures the engine: sprites of one
-- texture at the sprite's size bouncing under gravity in a 1136 x 640 window, each wholly inside it (they
-- bounce on their edges), every one drawn every frame with alpha blending and nearest filtering, time
-- stepped by 1/60 s a frame, frames paced by the swap alone (no vertical sync, no sleep). From 1000 sprites,
-- more are added in steps of a tenth (at least 250) while the median of 30 frames stays under 1/60 s.
--
--     love bench/peers/love [--sprite-px WxH]      (default 26x37)
--
-- The first line names the GL path (LOVE's SDL takes GLX on X11 unless SDL_VIDEO_X11_FORCE_EGL=1), each
-- step prints its median frame and 95th percentile, and the last line is "bunnymark: N sprites at 60 fps,
-- median frame M ms, 95th percentile P ms" (M and P of the step that held N, or of the first step when none
-- held). LOVE batches consecutive draws of one image itself.
local WIDTH, HEIGHT = 1136, 640
local TIMED_FRAMES = 30
local FRAME_BUDGET = 1 / 60
-- The engine's scene works in points of a 2x screen: its speeds and gravity doubled are these pixels.
local GRAVITY, KICK = -1200, 400
local DT = 1 / 60

local spriteW, spriteH = 26, 37
local image
local random
local xs, ys, vxs, vys = {}, {}, {}, {}
local count = 0

local function add(n)
    local halfW, halfH = spriteW / 2, spriteH / 2
    for _ = 1, n do
        count = count + 1
        xs[count] = halfW + random:random() * (WIDTH - spriteW)
        ys[count] = HEIGHT / 2 + random:random() * (HEIGHT / 2 - halfH)
        vxs[count] = (random:random() - 0.5) * 800
        vys[count] = (random:random() - 0.5) * 400
    end
end

local function parseArguments(args)
    for i = 1, #args do
        if args[i] == "--sprite-px" and args[i + 1] then
            local w, h = args[i + 1]:match("^(%d+)x(%d+)$")
            w, h = tonumber(w), tonumber(h)
            if not w or w < 1 or h < 1 or w > 512 or h > 512 then
                error("--sprite-px wants WxH in pixels, such as 26x37")
            end
            spriteW, spriteH = w, h
        end
    end
end

-- An opaque disc with a darker rim on transparent corners, as the SDL2 peer draws.
local function makeImage()
    local data = love.image.newImageData(spriteW, spriteH)
    data:mapPixel(function(x, y)
        local dx, dy = (x + 0.5) / spriteW * 2 - 1, (y + 0.5) / spriteH * 2 - 1
        local d = dx * dx + dy * dy
        if d <= 1 or spriteW <= 4 or spriteH <= 4 then
            if d > 0.6 then
                return 0xC0 / 255, 0x40 / 255, 0x20 / 255, 1
            end
            return 0xF0 / 255, 0xE0 / 255, 0xD0 / 255, 1
        end
        return 0, 0, 0, 0
    end)
    return love.graphics.newImage(data)
end

local function step()
    -- A sprite's centre stays half its size away from the window's edges.
    local halfW, halfH = spriteW / 2, spriteH / 2
    local left, right, bottom, top = halfW, WIDTH - halfW, halfH, HEIGHT - halfH
    for i = 1, count do
        local vy = vys[i] + GRAVITY * DT
        local x = xs[i] + vxs[i] * DT
        local y = ys[i] + vy * DT
        if x < left or x > right then
            vxs[i] = -vxs[i]
            x = math.min(math.max(x, left), right)
        end
        if y > top then
            vy = -vy
            y = top
        end
        if y < bottom then
            vy = -vy * 0.85
            if random:random(0, 1) == 0 then
                vy = vy + KICK
            end
            y = bottom
        end
        xs[i], ys[i], vys[i] = x, y, vy
    end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0, 1)
    for i = 1, count do
        love.graphics.draw(image, xs[i] - halfW, HEIGHT - ys[i] - halfH)
    end
    love.graphics.present()
end

function love.run()
    io.stdout:setvbuf("no")
    parseArguments(love.arg.parseGameArguments(arg))
    love.graphics.setDefaultFilter("nearest", "nearest")
    love.graphics.setBlendMode("alpha")
    random = love.math.newRandomGenerator(1136)
    image = makeImage()
    local path = os.getenv("SDL_VIDEO_X11_FORCE_EGL") == "1" and "EGL" or "GLX"
    print(string.format("bunnymark: %dx%d-pixel sprites on %dx%d pixels, LOVE %s, GL through %s", spriteW,
                        spriteH, WIDTH, HEIGHT, love.getVersion(), path))
    add(1000)

    local frameMs, timed, held, heldMedian, heldP95 = {}, 0, 0, 0, 0
    local timing, last = false, 0
    return function()
        love.event.pump()
        for name in love.event.poll() do
            if name == "quit" then
                return 0
            end
        end
        local start = love.timer.getTime()
        if timing then
            timed = timed + 1
            frameMs[timed] = (start - last) * 1000
            if timed == TIMED_FRAMES then
                local sorted = {}
                for i = 1, TIMED_FRAMES do
                    sorted[i] = frameMs[i]
                end
                table.sort(sorted)
                local median = sorted[TIMED_FRAMES / 2 + 1]
                local p95 = sorted[math.ceil(TIMED_FRAMES * 0.95)]
                print(string.format("bunnymark: %d sprites, median frame %.2f ms, 95th percentile %.2f ms", count,
                                    median, p95))
                -- Without a count that held, the result carries the frames of the first step, which did not.
                if held == 0 or median <= FRAME_BUDGET * 1000 then
                    heldMedian, heldP95 = median, p95
                end
                if median > FRAME_BUDGET * 1000 then
                    print(string.format("bunnymark: %d sprites at 60 fps, median frame %.2f ms, 95th percentile "
                                        .. "%.2f ms", held, heldMedian, heldP95))
                    return 0
                end
                held = count
                timed = 0
                add(math.max(250, math.floor(count / 10)))
                start = love.timer.getTime()
            end
        end
        last = start
        timing = true
        step()
    end
end
