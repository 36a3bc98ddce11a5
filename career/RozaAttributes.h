#pragma once

// What a boat is made of, on a 0-100 scale: a bare boat's base values, and what each piece of equipment and
// each of its upgrades adds. Plain float arithmetic, field by field; nothing is capped.
struct RozaAttributes {
    float topSpeed = 0;
    float acceleration = 0;
    float braking = 0;
    float downforce = 0;
    float armor = 0;

    RozaAttributes& operator+=(const RozaAttributes& other) {
        topSpeed += other.topSpeed;
        acceleration += other.acceleration;
        braking += other.braking;
        downforce += other.downforce;
        armor += other.armor;
        return *this;
    }
    friend RozaAttributes operator+(RozaAttributes a, const RozaAttributes& b) { return a += b; }
    // `count` steps of an upgrade.
    friend RozaAttributes operator*(float count, const RozaAttributes& step) {
        return {count * step.topSpeed, count * step.acceleration, count * step.braking,
                count * step.downforce, count * step.armor};
    }
    friend bool operator==(const RozaAttributes&, const RozaAttributes&) = default;
};
