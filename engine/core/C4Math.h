#pragma once

#include <cmath>

#include "core/C4Types.h"

namespace C4
{
	namespace K
	{
		constexpr float pi = 3.14159265358979323846F;
		constexpr float two_pi = 6.28318530717958647692F;
		constexpr float four_pi = 12.5663706143591729539F;
		constexpr float pi_over_2 = 1.57079632679489661923F;
		constexpr float third = 0.33333333333333333333F;
		constexpr float radians = pi / 180.0F;          // degrees to radians
		constexpr float degrees = 180.0F / pi;          // radians to degrees
		constexpr float gravity = -9.8e-6F;             // units per ms²
		constexpr float min_float = 1.0e-30F;
	}

	class Vector2D
	{
		public:

			float x = 0.0F, y = 0.0F;

			constexpr Vector2D() = default;
			constexpr Vector2D(float a, float b) : x(a), y(b) {}

			Vector2D& Set(float a, float b) { x = a; y = b; return (*this); }
			constexpr Vector2D operator +(const Vector2D& v) const { return (Vector2D(x + v.x, y + v.y)); }
			constexpr Vector2D operator -(const Vector2D& v) const { return (Vector2D(x - v.x, y - v.y)); }
			constexpr Vector2D operator *(float t) const { return (Vector2D(x * t, y * t)); }
			constexpr bool operator ==(const Vector2D& v) const = default;
	};

	using Point2D = Vector2D;

	class Vector3D
	{
		public:

			float x = 0.0F, y = 0.0F, z = 0.0F;

			constexpr Vector3D() = default;
			constexpr Vector3D(float a, float b, float c) : x(a), y(b), z(c) {}

			Vector3D& Set(float a, float b, float c) { x = a; y = b; z = c; return (*this); }

			float& operator [](int k) { return ((&x)[k]); }
			const float& operator [](int k) const { return ((&x)[k]); }

			constexpr Vector3D operator -() const { return (Vector3D(-x, -y, -z)); }
			constexpr Vector3D operator +(const Vector3D& v) const { return (Vector3D(x + v.x, y + v.y, z + v.z)); }
			constexpr Vector3D operator -(const Vector3D& v) const { return (Vector3D(x - v.x, y - v.y, z - v.z)); }
			constexpr Vector3D operator *(float t) const { return (Vector3D(x * t, y * t, z * t)); }
			constexpr Vector3D operator /(float t) const { return (Vector3D(x / t, y / t, z / t)); }
			Vector3D& operator +=(const Vector3D& v) { x += v.x; y += v.y; z += v.z; return (*this); }
			Vector3D& operator -=(const Vector3D& v) { x -= v.x; y -= v.y; z -= v.z; return (*this); }
			Vector3D& operator *=(float t) { x *= t; y *= t; z *= t; return (*this); }
			Vector3D& operator /=(float t) { x /= t; y /= t; z /= t; return (*this); }
			constexpr bool operator ==(const Vector3D& v) const { return ((x == v.x) && (y == v.y) && (z == v.z)); }
			constexpr bool operator !=(const Vector3D& v) const { return (!(*this == v)); }

			// Dot product.
			constexpr float operator *(const Vector3D& v) const { return (x * v.x + y * v.y + z * v.z); }

			// Cross product.
			constexpr Vector3D operator %(const Vector3D& v) const
			{
				return (Vector3D(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x));
			}

			// Turns the vector by angle radians about a unit axis, counterclockwise looking down the axis.
			Vector3D& RotateAboutAxis(float angle, const Vector3D& axis);

			Vector3D& Normalize()
			{
				float m = std::sqrt(x * x + y * y + z * z);
				if (m > K::min_float) *this /= m;
				return (*this);
			}

			Vector3D GetVector3D() const { return (*this); }
	};

	constexpr Vector3D operator *(float t, const Vector3D& v) { return (Vector3D(v.x * t, v.y * t, v.z * t)); }

	inline float SquaredMag(const Vector3D& v) { return (v * v); }
	inline float Magnitude(const Vector3D& v) { return (std::sqrt(v * v)); }
	inline float InverseMag(const Vector3D& v) { float m = Magnitude(v); return ((m > K::min_float) ? 1.0F / m : 0.0F); }
	inline Vector3D Normalize(const Vector3D& v) { Vector3D r = v; return (r.Normalize()); }

	// Normalizes, but keeps a vector that is already unit within rounding as it is, so a normal read back from a
	// save is the very one that was written and a restored world saves the same bytes again.
	inline Vector3D NormalizeStable(const Vector3D& v)
	{
		float m = Magnitude(v);
		return ((std::fabs(m - 1.0F) < 1.0e-4F) ? v : v / m);
	}
	inline Vector3D ProjectOnto(const Vector3D& v, const Vector3D& n) { return (n * (v * n)); }

	// A position; the difference of two points is a vector, a point plus a vector is a point.
	class Point3D : public Vector3D
	{
		public:

			constexpr Point3D() = default;
			constexpr Point3D(float a, float b, float c) : Vector3D(a, b, c) {}
			constexpr explicit Point3D(const Vector3D& v) : Vector3D(v) {}

			Point3D& Set(float a, float b, float c) { x = a; y = b; z = c; return (*this); }

			constexpr Point3D operator +(const Vector3D& v) const { return (Point3D(x + v.x, y + v.y, z + v.z)); }
			constexpr Point3D operator -(const Vector3D& v) const { return (Point3D(x - v.x, y - v.y, z - v.z)); }
			constexpr Vector3D operator -(const Point3D& p) const { return (Vector3D(x - p.x, y - p.y, z - p.z)); }
			constexpr Point3D operator *(float t) const { return (Point3D(x * t, y * t, z * t)); }
			Point3D& operator +=(const Vector3D& v) { x += v.x; y += v.y; z += v.z; return (*this); }
			Point3D& operator -=(const Vector3D& v) { x -= v.x; y -= v.y; z -= v.z; return (*this); }
	};

	constexpr Point3D operator *(float t, const Point3D& p) { return (Point3D(p.x * t, p.y * t, p.z * t)); }
	constexpr Point3D operator +(const Point3D& a, const Point3D& b) { return (Point3D(a.x + b.x, a.y + b.y, a.z + b.z)); }

	// The largest magnitude a number taken from outside (a packet, a file, a script) may have: a coordinate, a
	// velocity component, an angle, a coefficient. Far inside the float range, so sums, products and steps of such
	// values stay finite: a finite but huge value (3e38) would overflow to infinity, then NaN, in the first transform.
	constexpr float kMaxWorldValue = 1.0e6F;

	// Whether each value, and each component of each vector, lies within ±kMaxWorldValue. False for NaN and
	// infinities. The one check for every number from outside that reaches the world's transforms.
	constexpr bool InWorldRange(float v) { return ((v >= -kMaxWorldValue) && (v <= kMaxWorldValue)); }
	constexpr bool InWorldRange(double v) { return ((v >= -kMaxWorldValue) && (v <= kMaxWorldValue)); }
	constexpr bool InWorldRange(const Vector3D& v) { return ((InWorldRange(v.x)) && (InWorldRange(v.y)) && (InWorldRange(v.z))); }

	template <typename... ValueTypes> requires (sizeof...(ValueTypes) > 1) constexpr bool InWorldRange(const ValueTypes&... values)
	{
		return ((InWorldRange(values) && ...));
	}

	// The nearest point within the world range, for a position made by adding two values that each lie in it.
	constexpr Point3D ClampToWorldRange(const Point3D& p)
	{
		auto clamp = [](float v) { return ((v < -kMaxWorldValue) ? -kMaxWorldValue : ((v > kMaxWorldValue) ? kMaxWorldValue : v)); };
		return (Point3D(clamp(p.x), clamp(p.y), clamp(p.z)));
	}

	// Whether a component stands on or past the edge of the world range (or is no number): the cheap test before
	// HoldInWorldRange, whose velocity may cost more to find.
	constexpr bool AtWorldEdge(const Vector3D& v)
	{
		auto inside = [](float c) { return ((c > -kMaxWorldValue) && (c < kMaxWorldValue)); };
		return ((!inside(v.x)) || (!inside(v.y)) || (!inside(v.z)));
	}

	// Stops something moving at the edge of the world range: a coordinate past it is put back on it, and the
	// velocity's component along that axis is dropped while the coordinate stands on the edge and it points out.
	// True when either changed.
	constexpr bool HoldInWorldRange(Point3D *position, Vector3D *velocity)
	{
		auto hold = [](float& p, float& v)
		{
			if ((!(p >= kMaxWorldValue)) && (!(p <= -kMaxWorldValue))) return (false);

			float edge = (p < 0.0F) ? -kMaxWorldValue : kMaxWorldValue;
			bool out = (p < 0.0F) ? (v < 0.0F) : (v > 0.0F);
			if ((p == edge) && (!out)) return (false);

			p = edge;
			if (out) v = 0.0F;
			return (true);
		};

		bool x = hold(position->x, velocity->x), y = hold(position->y, velocity->y), z = hold(position->z, velocity->z);
		return ((x) || (y) || (z));
	}

	// A 3×3 matrix stored by columns: column k is the image of axis k.
	class Matrix3D
	{
		public:

			float n[3][3];   // n[column][row]

			Matrix3D() { SetIdentity(); }
			Matrix3D(const Vector3D& c0, const Vector3D& c1, const Vector3D& c2) { Set(c0, c1, c2); }

			Matrix3D& Set(const Vector3D& c0, const Vector3D& c1, const Vector3D& c2)
			{
				for (int r = 0; r < 3; r++) { n[0][r] = c0[r]; n[1][r] = c1[r]; n[2][r] = c2[r]; }
				return (*this);
			}

			Matrix3D& SetIdentity()
			{
				for (int c = 0; c < 3; c++) for (int r = 0; r < 3; r++) n[c][r] = (c == r) ? 1.0F : 0.0F;
				return (*this);
			}

			float& operator ()(int row, int column) { return (n[column][row]); }
			const float& operator ()(int row, int column) const { return (n[column][row]); }

			Vector3D operator [](int column) const { return (Vector3D(n[column][0], n[column][1], n[column][2])); }
			void SetColumn(int column, const Vector3D& v) { n[column][0] = v.x; n[column][1] = v.y; n[column][2] = v.z; }

			Vector3D operator *(const Vector3D& v) const
			{
				return (Vector3D(n[0][0] * v.x + n[1][0] * v.y + n[2][0] * v.z,
				                 n[0][1] * v.x + n[1][1] * v.y + n[2][1] * v.z,
				                 n[0][2] * v.x + n[1][2] * v.y + n[2][2] * v.z));
			}

			Matrix3D operator *(const Matrix3D& m) const
			{
				Matrix3D r;
				for (int c = 0; c < 3; c++) r.SetColumn(c, *this * m[c]);
				return (r);
			}

			Matrix3D Transposed() const
			{
				Matrix3D r;
				for (int c = 0; c < 3; c++) for (int k = 0; k < 3; k++) r.n[c][k] = n[k][c];
				return (r);
			}

			Matrix3D Inverse() const;

			// Rotation about the vertical axis by angle radians.
			Matrix3D& SetRotationAboutZ(float angle);
			Matrix3D& SetRotationAboutX(float angle);
			Matrix3D& SetRotationAboutY(float angle);
			// Rotation by angle radians about an axis of any length; an axis of no length (or not finite) gives the identity.
			Matrix3D& SetRotationAboutAxis(float angle, const Vector3D& axis);

			static Matrix3D RotationAboutZ(float angle) { Matrix3D m; return (m.SetRotationAboutZ(angle)); }
	};

	// An affine transform: a 3×3 part and a translation (column 3).
	class Transform4D
	{
		public:

			Matrix3D m;
			Point3D t;

			Transform4D() = default;
			Transform4D(const Matrix3D& matrix, const Point3D& position) : m(matrix), t(position) {}
			Transform4D(const Vector3D& c0, const Vector3D& c1, const Vector3D& c2, const Point3D& position) : m(c0, c1, c2), t(position) {}

			Transform4D& SetIdentity() { m.SetIdentity(); t.Set(0.0F, 0.0F, 0.0F); return (*this); }
			Transform4D& Set(const Vector3D& c0, const Vector3D& c1, const Vector3D& c2, const Point3D& position)
			{
				m.Set(c0, c1, c2); t = position; return (*this);
			}

			Vector3D operator [](int column) const { return ((column < 3) ? m[column] : Vector3D(t)); }
			const Point3D& GetTranslation() const { return (t); }
			void SetTranslation(const Point3D& p) { t = p; }
			void SetTranslation(float x, float y, float z) { t.Set(x, y, z); }
			const Matrix3D& GetMatrix3D() const { return (m); }
			void SetMatrix3D(const Matrix3D& matrix) { m = matrix; }

			Vector3D operator *(const Vector3D& v) const { return (m * v); }
			Point3D operator *(const Point3D& p) const { return (Point3D(m * p) + Vector3D(t)); }
			Transform4D operator *(const Transform4D& b) const { return (Transform4D(m * b.m, *this * b.t)); }

			Transform4D Inverse() const;
	};

	inline Transform4D Inverse(const Transform4D& t) { return (t.Inverse()); }

	// Whether a transform from outside turns without scaling or skewing (within a small tolerance) and lies in the
	// world range: a squashed matrix would bend collision normals and a singular one has no inverse.
	bool ValidRigidTransform(const Transform4D& transform);

	inline Matrix3D Inverse(const Matrix3D& m) { return (m.Inverse()); }

	class Quaternion
	{
		public:

			float x = 0.0F, y = 0.0F, z = 0.0F, w = 1.0F;

			constexpr Quaternion() = default;
			constexpr Quaternion(float a, float b, float c, float d) : x(a), y(b), z(c), w(d) {}

			Quaternion& SetRotationAboutAxis(float angle, const Vector3D& axis);
			Quaternion& SetRotationMatrix(const Matrix3D& m);
			Matrix3D GetRotationMatrix() const;
			Quaternion& Normalize();

			Quaternion operator *(const Quaternion& q) const
			{
				return (Quaternion(w * q.x + x * q.w + y * q.z - z * q.y,
				                   w * q.y - x * q.z + y * q.w + z * q.x,
				                   w * q.z + x * q.y - y * q.x + z * q.w,
				                   w * q.w - x * q.x - y * q.y - z * q.z));
			}
	};

	class ColorRGB
	{
		public:

			float red = 0.0F, green = 0.0F, blue = 0.0F;

			constexpr ColorRGB() = default;
			constexpr ColorRGB(float r, float g, float b) : red(r), green(g), blue(b) {}
			ColorRGB& Set(float r, float g, float b) { red = r; green = g; blue = b; return (*this); }

			// Six hexadecimal digits "RRGGBB" (each pair 00..FF to 0..1); false, and the colour unchanged, for other text.
			bool SetHexString(const char *text);
			constexpr bool operator ==(const ColorRGB&) const = default;
	};

	// A light or material colour from outside: each channel in the world range and not negative.
	constexpr bool ValidColor(const ColorRGB& color)
	{
		return ((InWorldRange(color.red, color.green, color.blue)) && (color.red >= 0.0F) && (color.green >= 0.0F) && (color.blue >= 0.0F));
	}

	class ColorRGBA
	{
		public:

			float red = 0.0F, green = 0.0F, blue = 0.0F, alpha = 1.0F;

			constexpr ColorRGBA() = default;
			constexpr ColorRGBA(float r, float g, float b, float a = 1.0F) : red(r), green(g), blue(b), alpha(a) {}
			ColorRGBA& Set(float r, float g, float b, float a = 1.0F) { red = r; green = g; blue = b; alpha = a; return (*this); }

			// Six hexadecimal digits "RRGGBB" as for ColorRGB, alpha 1; false, and the colour unchanged, for other text.
			bool SetHexString(const char *text);

			// The colour as six upper-case hexadecimal digits "RRGGBB" (alpha left out), each channel clamped to 0..1.
			void GetHexString(char (&text)[7]) const;

			constexpr bool operator ==(const ColorRGBA&) const = default;
	};

	namespace K
	{
		// White at full alpha: what leaves a texture's own colours as they are.
		constexpr ColorRGBA opaque(1.0F, 1.0F, 1.0F, 1.0F);
		constexpr ColorRGBA transparent(0.0F, 0.0F, 0.0F, 0.0F);
		constexpr ColorRGBA white(1.0F, 1.0F, 1.0F, 1.0F);
		constexpr ColorRGBA yellow(1.0F, 1.0F, 0.0F, 1.0F);
		constexpr ColorRGBA gray_50(0.5F, 0.5F, 0.5F, 1.0F);
		constexpr ColorRGBA gray_70(0.7F, 0.7F, 0.7F, 1.0F);
		constexpr ColorRGBA gray_90(0.9F, 0.9F, 0.9F, 1.0F);
	}

	// The engine's one seeded generator and its lookup tables; every random choice of a simulation comes from here.
	namespace Math
	{
		// 256 entries, entry k = sin(2πk/256) and cos(2πk/256).
		extern const float sineTable[256];
		extern const float cosineTable[256];

		// Restarts the generator; the same seed gives the same sequence.
		void SetRandomSeed(uint32 seed);
		uint32 GetRandomSeed();

		// A whole number in [0, n − 1]; 0 when n ≤ 0.
		int32 Random(int32 n);

		// A float in [0, n).
		float RandomFloat(float n);

		// A direction of length 1, uniform over the sphere.
		Vector3D RandomUnitVector();

		// For tests: replaces what Random and RandomFloat return (for example n - 1 and n / 2) so that edge cases can
		// be reached exactly; null for either restores the seeded generator. The generator does not advance meanwhile.
		using RandomScriptProc = int32 (int32 n);
		using RandomFloatScriptProc = float (float n);
		void SetRandomScript(RandomScriptProc *integerProc, RandomFloatScriptProc *floatProc);

		// A unit vector perpendicular to v (any non-zero v); (1, 0, 0) for a zero vector.
		Vector3D CreatePerpendicular(const Vector3D& v);

		inline float Clamp(float x, float lo, float hi) { return ((x < lo) ? lo : ((x > hi) ? hi : x)); }
	}
}
