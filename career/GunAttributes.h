#pragma once

// A gun's values, or what one upgrade adds to them: the damage of a hit, the delay between shots (smaller
// fires faster), the range and the ammunition.
struct GunAttributes {
    float damage = 0;
    float rate = 0;
    float range = 0;
    float ammo = 0;

    GunAttributes& operator+=(const GunAttributes& other) {
        damage += other.damage;
        rate += other.rate;
        range += other.range;
        ammo += other.ammo;
        return *this;
    }
    friend GunAttributes operator+(GunAttributes a, const GunAttributes& b) { return a += b; }
    // `count` steps of an upgrade.
    friend GunAttributes operator*(float count, const GunAttributes& step) {
        return {count * step.damage, count * step.rate, count * step.range, count * step.ammo};
    }
    friend bool operator==(const GunAttributes&, const GunAttributes&) = default;
};
