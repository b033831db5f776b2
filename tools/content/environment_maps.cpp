#include "tools/content/environment_maps.h"

#include <cmath>
#include <initializer_list>

#include "base/noise.h"
#include "tools/content/vec3.h"
#include "base/fmath.h"

namespace {

// What a sphere map shows in the camera-space direction (rx, ry, rz).
Rgbf EnvColour(const EnvStyle& s, float rx, float ry, float rz) {
    float e = -ry;  // camera space y points down
    float az = Atan2(rx, -rz);
    Rgbf c;
    if (e >= 0.0f) {
        float t = Pow(Clamp01(e), 0.6f);
        c = t < 0.35f ? Mix(s.horizon, s.sky, t / 0.35f) : Mix(s.sky, s.zenith, (t - 0.35f) / 0.65f);
        if (s.aurora) {
            // Curtains: a wavy lower edge in elevation, vertical rays in azimuth.
            float edge = 0.22f + 0.07f * Sin(az * 3.0f + 0.6f) + 0.03f * Sin(az * 7.0f);
            float d = e - edge;
            float body = d < 0.0f ? Exp(-d * d / 0.0012f) : Exp(-d / 0.22f);
            float rays = PeriodicNoise((az / kPi + 1.0f) * 24.0f, 0.5f, 48, s.seed);
            rays = 0.35f + rays * rays * 1.2f;
            float green = body * rays * Clamp01(1.0f - d / 0.12f);
            float violet = body * rays * Clamp01(d / 0.12f);
            c = c + Rgbf{30, 255, 150} * (0.85f * green) + Rgbf{170, 60, 255} * (0.8f * violet);
        }
    } else {
        float t = Pow(Clamp01(-e), 0.5f);
        c = Mix(s.floorNear, s.floorFar, t);
        // Faint ripples on the dark floor give reflections some structure.
        float ripple = PeriodicNoise((az / kPi + 1.0f) * 16.0f, t * 10.0f, 32, s.seed + 5);
        c = c * (0.75f + 0.5f * ripple);
    }
    float band = Exp(-(e * e) / (s.bandWidth * s.bandWidth));
    c = c + s.band * (band * s.bandStrength);
    // The sun: a hard core and a softer halo.
    float cosAngle = Cos(e) * Cos(s.sunElevation) * Cos(az - s.sunAzimuth) +
                     Sin(e) * Sin(s.sunElevation);
    float angle = Acos(cosAngle < -1.0f ? -1.0f : cosAngle > 1.0f ? 1.0f : cosAngle);
    c = c + s.sun * (Exp(-angle * angle / 0.0025f) * 1.6f + Exp(-angle * angle / 0.05f) * 0.45f);
    // Two tall soft boxes to the sides, which chrome edges pick up as stripes.
    for (float boxAz : {1.9f, -2.3f}) {
        float dx = std::fabs(std::remainder(az - boxAz, 2.0f * kPi));
        float box = SmoothStep(0.16f, 0.1f, dx) * SmoothStep(-0.05f, 0.08f, e) * SmoothStep(0.75f, 0.55f, e);
        c = c + Rgbf{200, 230, 255} * (0.55f * box);
    }
    return c;
}

}  // namespace

Image MakeSphereEnvironment(const EnvStyle& style) {
    Image img = AllocImage(kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; y++)
        for (int x = 0; x < kTextureSize; x++) {
            Rgbf sum{0, 0, 0};
            for (int sy = 0; sy < 2; sy++)
                for (int sx = 0; sx < 2; sx++) {
                    float nx = ((float)x + 0.25f + 0.5f * sx - 128.0f) / 128.0f;
                    float ny = ((float)y + 0.25f + 0.5f * sy - 128.0f) / 128.0f;
                    float r2 = nx * nx + ny * ny;
                    if (r2 > 0.998f) {
                        float k = std::sqrt(0.998f / r2);
                        nx *= k;
                        ny *= k;
                        r2 = 0.998f;
                    }
                    float nz = -std::sqrt(1.0f - r2);
                    // Reflect the view direction (0, 0, 1) about the normal.
                    float rx = -2.0f * nz * nx, ry = -2.0f * nz * ny, rz = 1.0f - 2.0f * nz * nz;
                    sum = sum + EnvColour(style, rx, ry, rz);
                }
            img.pixels[y * kTextureSize + x] = PackRgbf(sum * 0.25f);
        }
    return img;
}


namespace {

// What a sky picture shows at u, v (-1..1, v = -1 the top).
Rgbf SkyAt(const Sky& s, float u, float v) {
    float d = v - s.bandAt;
    Rgbf c;
    if (d < 0.0f) {
        float up = Clamp01(-d / (1.0f + s.bandAt));
        c = Mix(s.horizonSky, s.zenith, Pow(up, 0.6f));
        // Distant ridges just above the horizon.
        float ridge = 0.05f + 0.09f * FractalNoise(u * 3.0f + 4.0f, 0.5f, 4, s.seed);
        if (-d < ridge) c = Mix(c, s.floorFar, 0.75f);
        if (s.aurora > 0.0f) {
            float curtain = Exp(-Pow((-d - 0.45f - 0.15f * Sin(u * 4.0f)) / 0.22f, 2.0f));
            float rays = FractalNoise(u * 22.0f, v * 1.5f, 3, s.seed + 3);
            Rgbf green = {40, 230, 150}, violet = {170, 80, 250};
            c = c + Mix(green, violet, Clamp01(-d)) * (s.aurora * curtain * (0.4f + rays));
        }
    } else {
        float down = Clamp01(d / (1.0f - s.bandAt));
        c = Mix(s.floorFar, s.floorNear, Pow(down, 0.7f));
        float streak = FractalNoise(u * 40.0f, v * 3.0f, 3, s.seed + 9);
        c = c + s.band * (0.18f * streak * (1.0f - down));
    }
    // The bright horizon band and its glow.
    float band = Exp(-d * d / 0.0012f) + 0.35f * Exp(-d * d / 0.02f);
    c = c + s.band * band;
    // The sharp highlight with a soft halo.
    float sx = u - s.spotX, sy = v - s.spotY, r2 = sx * sx + sy * sy;
    c = c + s.spot * (Exp(-r2 / 0.0025f) * 1.2f + 0.3f * Exp(-r2 / 0.05f));
    return c;
}

}  // namespace

Image MakeSkyMap(const Sky& s) {
    Image img = AllocImage(kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; y++)
        for (int x = 0; x < kTextureSize; x++) {
            float u = ((float)x + 0.5f) / kTextureSize * 2.0f - 1.0f, v = ((float)y + 0.5f) / kTextureSize * 2.0f - 1.0f;
            img.pixels[y * kTextureSize + x] = PackRgbf(SkyAt(s, u, v));
        }
    return img;
}
