#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/C4List.h"
#include "core/C4Math.h"

namespace C4
{
	class Geometry;

	// The broad phase of the sweeps against level geometry: the boxes of a world's list filed by the square cells
	// (over x and y) that their world bounds cover, so that a query meets only what lies in the cells it can reach.
	// A geometry is known by its place in the list and candidates come in that order, so whoever sweeps them keeps
	// the contacts a walk of the whole list keeps. Planes, primitives and boxes that a float cannot place are
	// candidates of every query. The grid is rebuilt before the first query after the list changed, and a box is
	// filed again before the first query after it moved; a query that follows no change allocates nothing.
	class GeometryGrid
	{
		public:

			GeometryGrid() = default;
			GeometryGrid(const GeometryGrid&) = delete;
			GeometryGrid& operator =(const GeometryGrid&) = delete;

			// The list gained or lost a geometry.
			void Invalidate()
			{
				rebuildPending = true;
				movedList.clear();
			}

			// A geometry of the list moved.
			void Moved(const Geometry *geometry);

			Geometry *GetGeometry(int32 index) const { return (geometryTable[static_cast<size_t>(index)]); }

			// The candidates of a sphere of radius reach around center: every geometry whose bounds the sphere may reach,
			// in list order, each once; valid until the next query. False when the grid can rule nothing out (a centre
			// or reach that is not finite): the caller walks the whole list instead.
			bool GatherSphere(const List<Geometry>& list, const Point3D& center, float reach, const std::vector<int32> **candidates);

			// Calls visit(index) for the candidates of the segment p1 -> p2 grown by reach: a column of cells at a time,
			// from p1's end, each column's new candidates in list order, every geometry once. After each column but the
			// last it calls done(fraction), fraction being the earliest point of the segment (0 at p1, 1 at p2) that a
			// sphere of radius reach centred there could touch a geometry not yet visited at, and stops when done says
			// true. False, with nothing visited, when the grid can rule nothing out.
			template <class Visit, class Done> bool VisitSegment(const List<Geometry>& list, const Point3D& p1, const Point3D& p2, float reach, Visit visit, Done done);

		private:

			// Cells are at least this wide (units), wider when the world is large, at most kMaxCellsPerSide a side.
			static constexpr float kMinCellSize = 4.0F;
			static constexpr int32 kMaxCellsPerSide = 128;

			// Where a geometry is filed: cells x1..x2 by y1..y2, or none when it is a candidate of every query.
			struct Filing
			{
				int32 x1 = 0;
				int32 y1 = 0;
				int32 x2 = -1;
				int32 y2 = -1;
				bool everywhere = false;
				bool moved = false;
			};

			bool rebuildPending = true;
			std::vector<Geometry *> geometryTable;
			std::vector<Filing> filingTable;
			std::vector<std::vector<int32>> cellTable;
			std::vector<int32> everywhereList;
			std::vector<int32> movedList;

			// A geometry is a candidate of a query once: it carries the query's stamp once taken.
			std::vector<uint32> stampTable;
			uint32 currentStamp = 0;
			std::vector<int32> candidateList;

			float originX = 0.0F;
			float originY = 0.0F;
			float cellSize = kMinCellSize;
			float inverseCellSize = 1.0F / kMinCellSize;
			int32 columnCount = 1;
			int32 rowCount = 1;

			void Rebuild(const List<Geometry>& list);
			void File(int32 index);
			void Unfile(int32 index);

			// Brings the grid up to date and starts a query; false when the list is empty.
			bool BeginQuery(const List<Geometry>& list);

			int32 Column(double x) const { return (Cell(x, originX, columnCount)); }
			int32 Row(double y) const { return (Cell(y, originY, rowCount)); }

			// The cell of a coordinate, those beyond the grid falling in its outer cells; monotonic in the coordinate.
			// Within the grid the place is not negative, so truncating it is rounding it down.
			int32 Cell(double value, float origin, int32 count) const
			{
				double place = (value - origin) * inverseCellSize;
				return ((!(place >= 0.0)) ? 0 : ((place >= count) ? count - 1 : static_cast<int32>(place)));
			}

			// Takes the geometries filed in cells column, row1..row2 that the query has not met yet.
			void TakeCells(int32 column, int32 row1, int32 row2)
			{
				for (int32 row = row1; row <= row2; row++)
				{
					for (int32 index : cellTable[static_cast<size_t>(row * columnCount + column)]) Take(index);
				}
			}

			void Take(int32 index)
			{
				uint32& stamp = stampTable[static_cast<size_t>(index)];
				if (stamp != currentStamp)
				{
					stamp = currentStamp;
					candidateList.push_back(index);
				}
			}

			// What grid arithmetic may round away near a coordinate; a query is widened by it.
			static double GetGridSlack(double magnitude) { return (1.0 / 256.0 + magnitude * 1.0e-6); }
	};

	template <class Visit, class Done> bool GeometryGrid::VisitSegment(const List<Geometry>& list, const Point3D& p1, const Point3D& p2, float reach, Visit visit, Done done)
	{
		if ((!std::isfinite(p1.x + p1.y + p1.z + p2.x + p2.y + p2.z)) || (!std::isfinite(reach))) return (false);
		if (!BeginQuery(list)) return (true);

		double x1 = p1.x, y1 = p1.y;
		double dx = static_cast<double>(p2.x) - x1, dy = static_cast<double>(p2.y) - y1;
		double grown = std::fabs(static_cast<double>(reach)) + GetGridSlack(std::fabs(x1) + std::fabs(y1) + std::fabs(dx) + std::fabs(dy) + std::fabs(reach));

		int32 first = Column(std::fmin(x1, x1 + dx) - grown);
		int32 last = Column(std::fmax(x1, x1 + dx) + grown);
		int32 step = (dx >= 0.0) ? 1 : -1;
		if (step < 0) std::swap(first, last);

		// Along a segment that hardly moves in x no column starts later than another.
		bool across = (std::fabs(dx) > 1.0e-6 * (std::fabs(x1) + 1.0));
		constexpr double infinity = std::numeric_limits<double>::infinity();

		candidateList.insert(candidateList.end(), everywhereList.begin(), everywhereList.end());
		for (int32 index : everywhereList) stampTable[static_cast<size_t>(index)] = currentStamp;

		for (int32 column = first;; column += step)
		{
			double left = (column == 0) ? -infinity : originX + static_cast<double>(column) * cellSize;
			double right = (column == columnCount - 1) ? infinity : originX + static_cast<double>(column + 1) * cellSize;

			// The part of the segment within grown of the column, and the rows within grown of that part.
			double enter = 0.0, leave = 1.0;
			if (across)
			{
				double t1 = (left - grown - x1) / dx, t2 = (right + grown - x1) / dx;
				enter = std::fmax(std::fmin(t1, t2), 0.0);
				leave = std::fmin(std::fmax(t1, t2), 1.0);
			}

			if (enter <= leave)
			{
				double ya = y1 + dy * enter, yb = y1 + dy * leave;
				TakeCells(column, Row(std::fmin(ya, yb) - grown), Row(std::fmax(ya, yb) + grown));
			}

			std::sort(candidateList.begin(), candidateList.end());
			for (int32 index : candidateList) visit(index);
			candidateList.clear();

			if (column == last) break;

			// What is left lies in the columns beyond, so it is touched only past where the segment comes within reach
			// of them.
			if (across)
			{
				double fraction = ((step > 0) ? right - grown - x1 : left + grown - x1) / dx;
				if (done(static_cast<float>(std::fmax(fraction, 0.0)))) break;
			}
		}

		return (true);
	}
}
