/*
 * Holds the out-of-line half of the maths library: compile-time sine and cosine tables, the seeded
 * random generator, rotation and inverse routines, and conversion between colours and hexadecimal
 * text. The random functions share one state at file scope, and NextRandom alone advances it, so
 * the order of calls decides which number each caller gets. Script procedures, when set, take the
 * place of that generator. The geometry and colour code works only on its arguments and its own
 * object, and mostly answers degenerate input with a fixed fallback.
 */
#include "core/C4Math.h"

#include "core/C4Text.h"

#include <array>

namespace C4
{
	namespace
	{
		// Taylor series on [−π, π], exact to double precision; keeps the tables constant-initialised.
		constexpr double TaylorSine(double x)
		{
			double term = x, sum = x;
			for (int k = 1; k < 30; k++)
			{
				// Each term follows from the one before, so no factorial is formed: k = 1 turns x
				// into −x³/6, k = 2 turns that into x⁵/120.
				term *= -x * x / ((2 * k) * (2 * k + 1));
				sum += term;
			}

			return (sum);
		}

		constexpr double TableSine(int k)
		{
			constexpr double pi = 3.141592653589793238462643;
			double angle = 2.0 * pi * k / 256.0;
			// Folds the upper half turn to negative angles, where the series still converges
			// quickly: k = 192 is 3π/2 and becomes −π/2.
			if (angle > pi) angle -= 2.0 * pi;
			return (TaylorSine(angle));
		}

		// An offset of 64 is a quarter turn, which makes the sine table a cosine table. The mask
		// wraps the index: k = 200 reads entry 264 & 255 = 8.
		template <int offset> constexpr std::array<float, 256> MakeTable()
		{
			std::array<float, 256> table {};
			for (int k = 0; k < 256; k++) table[k] = static_cast<float>(TableSine((k + offset) & 255));
			return (table);
		}

		constexpr std::array<float, 256> sineValues = MakeTable<0>();
		constexpr std::array<float, 256> cosineValues = MakeTable<64>();

		// xorshift64* generator: small, fast and the same on every platform.
		uint64 randomState = 0x9E3779B97F4A7C15ULL;
		// Kept only for GetRandomSeed to report; drawing numbers changes randomState and leaves
		// this alone.
		uint32 randomSeed = 0;
		Math::RandomScriptProc *randomScript = nullptr;
		Math::RandomFloatScriptProc *randomFloatScript = nullptr;

		// The state must never be zero, since the shifts and xors would keep it zero. The upper
		// half of the product is returned because its bits are the better mixed ones.
		uint32 NextRandom()
		{
			uint64 x = randomState;
			x ^= x >> 12;
			x ^= x << 25;
			x ^= x >> 27;
			randomState = x;
			return (static_cast<uint32>((x * 0x2545F4914F6CDD1DULL) >> 32));
		}
	}

	namespace Math
	{
		// Constant-initialised from the compile-time tables, so they are valid before any constructor runs.
		const float sineTable[256] =
		{
			#define C4_ROW(b) sineValues[b], sineValues[b + 1], sineValues[b + 2], sineValues[b + 3], sineValues[b + 4], sineValues[b + 5], sineValues[b + 6], sineValues[b + 7]
			C4_ROW(0), C4_ROW(8), C4_ROW(16), C4_ROW(24), C4_ROW(32), C4_ROW(40), C4_ROW(48), C4_ROW(56),
			C4_ROW(64), C4_ROW(72), C4_ROW(80), C4_ROW(88), C4_ROW(96), C4_ROW(104), C4_ROW(112), C4_ROW(120),
			C4_ROW(128), C4_ROW(136), C4_ROW(144), C4_ROW(152), C4_ROW(160), C4_ROW(168), C4_ROW(176), C4_ROW(184),
			C4_ROW(192), C4_ROW(200), C4_ROW(208), C4_ROW(216), C4_ROW(224), C4_ROW(232), C4_ROW(240), C4_ROW(248)
			#undef C4_ROW
		};

		const float cosineTable[256] =
		{
			#define C4_ROW(b) cosineValues[b], cosineValues[b + 1], cosineValues[b + 2], cosineValues[b + 3], cosineValues[b + 4], cosineValues[b + 5], cosineValues[b + 6], cosineValues[b + 7]
			C4_ROW(0), C4_ROW(8), C4_ROW(16), C4_ROW(24), C4_ROW(32), C4_ROW(40), C4_ROW(48), C4_ROW(56),
			C4_ROW(64), C4_ROW(72), C4_ROW(80), C4_ROW(88), C4_ROW(96), C4_ROW(104), C4_ROW(112), C4_ROW(120),
			C4_ROW(128), C4_ROW(136), C4_ROW(144), C4_ROW(152), C4_ROW(160), C4_ROW(168), C4_ROW(176), C4_ROW(184),
			C4_ROW(192), C4_ROW(200), C4_ROW(208), C4_ROW(216), C4_ROW(224), C4_ROW(232), C4_ROW(240), C4_ROW(248)
			#undef C4_ROW
		};

		void SetRandomSeed(uint32 seed)
		{
			randomSeed = seed;

			// splitmix64 spreads any seed, zero included, into a non-zero state.
			uint64 z = static_cast<uint64>(seed) + 0x9E3779B97F4A7C15ULL;
			z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
			z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
			z ^= z >> 31;
			randomState = (z != 0) ? z : 0x9E3779B97F4A7C15ULL;
		}

		uint32 GetRandomSeed()
		{
			return (randomSeed);
		}

		// RandomUnitVector draws through RandomFloat, so the float procedure steers it too.
		void SetRandomScript(RandomScriptProc *integerProc, RandomFloatScriptProc *floatProc)
		{
			randomScript = integerProc;
			randomFloatScript = floatProc;
		}

		// Scales a 32-bit draw by n and keeps the high word, which needs no division: with n = 6 a
		// draw of 0x80000000 gives 3 and the largest draw gives 5. A call with n ≤ 0 does not
		// advance the generator.
		int32 Random(int32 n)
		{
			if (n <= 0) return (0);
			if (randomScript)
			{
				// A script is held to the range the callers rely on.
				int32 r = randomScript(n);
				return ((r < 0) ? 0 : ((r >= n) ? n - 1 : r));
			}

			return (static_cast<int32>((static_cast<uint64>(NextRandom()) * static_cast<uint32>(n)) >> 32));
		}

		float RandomFloat(float n)
		{
			// Unlike in Random, the script's value is passed on without clamping.
			if (randomFloatScript) return (randomFloatScript(n));

			// 24 random bits give a uniform float in [0, 1).
			float f = static_cast<float>(NextRandom() >> 8) * (1.0F / 16777216.0F);
			return (f * n);
		}

		// Equal slices of height on a unit sphere have equal area, so a uniform z and a uniform
		// angle cover it evenly. Height is drawn before angle; swapping them would change the
		// directions a seed yields.
		Vector3D RandomUnitVector()
		{
			float z = RandomFloat(2.0F) - 1.0F;
			float angle = RandomFloat(K::two_pi);
			float r = std::sqrt(1.0F - z * z);
			return (Vector3D(r * std::cos(angle), r * std::sin(angle), z));
		}
	}

	Matrix3D Matrix3D::Inverse() const
	{
		const Matrix3D& a = *this;
		Vector3D c0 = a[0], c1 = a[1], c2 = a[2];
		Vector3D r0 = c1 % c2, r1 = c2 % c0, r2 = c0 % c1;
		float det = c0 * r0;
		// A singular matrix gets a factor of 0, so its inverse comes out as all zeros instead of
		// infinities.
		float inv = (std::fabs(det) > K::min_float) ? 1.0F / det : 0.0F;

		// The rows of the inverse are the cross products divided by the determinant.
		Matrix3D r;
		for (int k = 0; k < 3; k++)
		{
			// The first index of n is the column, so r0 fills row 0 across the three columns. For
			// a diagonal of 2, 4, 5, r0 is (20, 0, 0), the determinant 40 and the first entry 0.5.
			r.n[k][0] = r0[k] * inv;
			r.n[k][1] = r1[k] * inv;
			r.n[k][2] = r2[k] * inv;
		}

		return (r);
	}

	Matrix3D& Matrix3D::SetRotationAboutZ(float angle)
	{
		float c = std::cos(angle), s = std::sin(angle);
		return (Set(Vector3D(c, s, 0.0F), Vector3D(-s, c, 0.0F), Vector3D(0.0F, 0.0F, 1.0F)));
	}

	Matrix3D& Matrix3D::SetRotationAboutX(float angle)
	{
		float c = std::cos(angle), s = std::sin(angle);
		return (Set(Vector3D(1.0F, 0.0F, 0.0F), Vector3D(0.0F, c, s), Vector3D(0.0F, -s, c)));
	}

	// A positive quarter turn takes z to x and x to −z, hence the minus sign in the first column.
	Matrix3D& Matrix3D::SetRotationAboutY(float angle)
	{
		float c = std::cos(angle), s = std::sin(angle);
		return (Set(Vector3D(c, 0.0F, -s), Vector3D(0.0F, 1.0F, 0.0F), Vector3D(s, 0.0F, c)));
	}

	Matrix3D& Matrix3D::SetRotationAboutAxis(float angle, const Vector3D& axis)
	{
		// An axis without a direction gives no rotation: normalising it would leave a scale by cos(angle).
		if (!(SquaredMag(axis) > K::min_float)) return (SetIdentity());

		Vector3D a = C4::Normalize(axis);
		float c = std::cos(angle), s = std::sin(angle), d = 1.0F - c;
		return (Set(Vector3D(c + d * a.x * a.x, d * a.x * a.y + s * a.z, d * a.x * a.z - s * a.y),
		            Vector3D(d * a.x * a.y - s * a.z, c + d * a.y * a.y, d * a.y * a.z + s * a.x),
		            Vector3D(d * a.x * a.z + s * a.y, d * a.y * a.z - s * a.x, c + d * a.z * a.z)));
	}

	// The axis is used as given, without the normalising that SetRotationAboutAxis does, so its
	// length must already be 1.
	Vector3D& Vector3D::RotateAboutAxis(float angle, const Vector3D& axis)
	{
		// Rodrigues' formula: v cos a + (k × v) sin a + k (k · v)(1 − cos a).
		float c = std::cos(angle), s = std::sin(angle);
		Vector3D v = *this;
		*this = v * c + (axis % v) * s + axis * ((axis * v) * (1.0F - c));
		return (*this);
	}

	namespace Math
	{
		Vector3D CreatePerpendicular(const Vector3D& v)
		{
			// Crossing with the axis along v's smallest component keeps the result well away from zero.
			float ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
			Vector3D axis = ((ax <= ay) && (ax <= az)) ? Vector3D(1.0F, 0.0F, 0.0F) : ((ay <= az) ? Vector3D(0.0F, 1.0F, 0.0F) : Vector3D(0.0F, 0.0F, 1.0F));
			// For v = (0, 0, 5) the x axis is chosen and the product is (0, 5, 0), giving (0, 1,
			// 0).
			Vector3D p = v % axis;
			float m = Magnitude(p);
			return ((m > K::min_float) ? p / m : Vector3D(1.0F, 0.0F, 0.0F));
		}
	}

	Transform4D Transform4D::Inverse() const
	{
		Matrix3D inv = m.Inverse();
		// Solving p = m q + t for q gives inv p − inv t, so the new translation is the old one
		// turned by the inverse and negated.
		return (Transform4D(inv, Point3D(-(inv * Vector3D(t)))));
	}

	bool ValidRigidTransform(const Transform4D& transform)
	{
		constexpr float kTolerance = 1.0e-3F;
		for (int c = 0; c < 3; c++)
		{
			const Vector3D& column = transform.m[c];
			// The range test has to stay: a NaN would pass the tolerance comparisons, which are
			// false for it. The tolerance applies to the squared length, so a length may be off by
			// about 0.0005.
			if ((!InWorldRange(column)) || (std::fabs(SquaredMag(column) - 1.0F) > kTolerance)) return (false);
			// The modulus pairs columns 0 and 1, 1 and 2, then 2 and 0.
			if (std::fabs(column * transform.m[(c + 1) % 3]) > kTolerance) return (false);
		}

		return (InWorldRange(Vector3D(transform.t)));
	}

	Quaternion& Quaternion::SetRotationAboutAxis(float angle, const Vector3D& axis)
	{
		// Written as a negated comparison so that a NaN axis also ends in the identity.
		if (!(SquaredMag(axis) > K::min_float))
		{
			x = y = z = 0.0F; w = 1.0F;
			return (*this);
		}

		// The qualifier is needed because the member Normalize hides the free function here.
		Vector3D a = C4::Normalize(axis);
		float s = std::sin(angle * 0.5F);
		x = a.x * s; y = a.y * s; z = a.z * s; w = std::cos(angle * 0.5F);
		return (*this);
	}

	// Picks a component that is well away from zero, makes s four times it, and divides by s to
	// get the others. A half turn about x has diagonal 1, −1, −1 and trace −1, so the second
	// branch runs with s = 4, x = 1 and w = 0.
	Quaternion& Quaternion::SetRotationMatrix(const Matrix3D& r)
	{
		float trace = r(0, 0) + r(1, 1) + r(2, 2);
		if (trace > 0.0F)
		{
			float s = std::sqrt(trace + 1.0F) * 2.0F;
			w = 0.25F * s;
			x = (r(2, 1) - r(1, 2)) / s;
			y = (r(0, 2) - r(2, 0)) / s;
			z = (r(1, 0) - r(0, 1)) / s;
		}
		else if ((r(0, 0) > r(1, 1)) && (r(0, 0) > r(2, 2)))
		{
			float s = std::sqrt(1.0F + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0F;
			w = (r(2, 1) - r(1, 2)) / s;
			x = 0.25F * s;
			y = (r(0, 1) + r(1, 0)) / s;
			z = (r(0, 2) + r(2, 0)) / s;
		}
		else if (r(1, 1) > r(2, 2))
		{
			float s = std::sqrt(1.0F + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0F;
			w = (r(0, 2) - r(2, 0)) / s;
			x = (r(0, 1) + r(1, 0)) / s;
			y = 0.25F * s;
			z = (r(1, 2) + r(2, 1)) / s;
		}
		else
		{
			float s = std::sqrt(1.0F + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0F;
			w = (r(1, 0) - r(0, 1)) / s;
			x = (r(0, 2) + r(2, 0)) / s;
			y = (r(1, 2) + r(2, 1)) / s;
			z = 0.25F * s;
		}

		return (Normalize());
	}

	// Assumes unit length, as nothing here divides by the squared magnitude. Negating all four
	// components gives the same matrix, since each entry uses products of two.
	Matrix3D Quaternion::GetRotationMatrix() const
	{
		float xx = x * x, yy = y * y, zz = z * z, xy = x * y, xz = x * z, yz = y * z, wx = w * x, wy = w * y, wz = w * z;
		return (Matrix3D(Vector3D(1.0F - 2.0F * (yy + zz), 2.0F * (xy + wz), 2.0F * (xz - wy)),
		                 Vector3D(2.0F * (xy - wz), 1.0F - 2.0F * (xx + zz), 2.0F * (yz + wx)),
		                 Vector3D(2.0F * (xz + wy), 2.0F * (yz - wx), 1.0F - 2.0F * (xx + yy))));
	}

	Quaternion& Quaternion::Normalize()
	{
		float m = std::sqrt(x * x + y * y + z * z + w * w);
		if (m > K::min_float) { x /= m; y /= m; z /= m; w /= m; }
		return (*this);
	}

	bool ColorRGB::SetHexString(const char *text)
	{
		uint32 rgba;
		// The length is tested first, so text of another length never reaches StringToColor, and
		// rgba is read only after success.
		if ((Text::GetTextLength(text) != 6) || (!Text::StringToColor(text, &rgba))) return (false);

		Set(static_cast<float>((rgba >> 24) & 0xFF) / 255.0F, static_cast<float>((rgba >> 16) & 0xFF) / 255.0F, static_cast<float>((rgba >> 8) & 0xFF) / 255.0F);
		return (true);
	}

	bool ColorRGBA::SetHexString(const char *text)
	{
		// Parsing into a temporary keeps this colour, alpha included, unchanged on failure.
		ColorRGB color;
		if (!color.SetHexString(text)) return (false);

		Set(color.red, color.green, color.blue, 1.0F);
		return (true);
	}

	void ColorRGBA::GetHexString(char (&text)[7]) const
	{
		static const char digit[] = "0123456789ABCDEF";

		const float channel[3] = {red, green, blue};
		for (int32 i = 0; i < 3; i++)
		{
			float c = channel[i];
			// The negated test sends NaN to 0 as well, which keeps the digit index in range.
			if (!(c > 0.0F)) c = 0.0F;
			else if (c > 1.0F) c = 1.0F;

			// Adding 0.5 rounds to the nearest byte: 0.5 becomes 128, written "80". A channel read
			// by SetHexString therefore returns to the same two digits.
			int32 byte = static_cast<int32>(c * 255.0F + 0.5F);
			text[i * 2] = digit[byte >> 4];
			text[i * 2 + 1] = digit[byte & 15];
		}

		text[6] = 0;
	}
}
