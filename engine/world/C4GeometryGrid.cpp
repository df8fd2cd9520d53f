/*
 * Files boxes by the x-y cells their world bounds cover and answers sphere queries with sorted
 * list indices. Changes are only noted as they happen; BeginQuery settles them, by a full Rebuild
 * or by refiling the moved boxes, before it starts a new stamp. The geometry, filing and stamp
 * tables run in parallel, indexed by place in the list, so an index means nothing after the next
 * rebuild.
 */
#include "world/C4GeometryGrid.h"

#include "world/C4Geometry.h"

namespace C4
{
	void GeometryGrid::Moved(const Geometry *geometry)
	{
		if (rebuildPending) return;

		int32 index = geometry->gridIndex;
		// gridIndex starts at -1 and may be left from an earlier filing, so it counts only if the
		// table entry points back at this geometry.
		if ((index < 0) || (index >= static_cast<int32>(geometryTable.size())) || (geometryTable[static_cast<size_t>(index)] != geometry)) return;

		Filing& filing = filingTable[static_cast<size_t>(index)];
		// The flag keeps an index in movedList once, within the room Rebuild reserved.
		if (!filing.moved)
		{
			filing.moved = true;
			movedList.push_back(index);
		}
	}

	void GeometryGrid::Rebuild(const List<Geometry>& list)
	{
		geometryTable.clear();
		for (Geometry *geometry = list.First(); geometry; geometry = geometry->ListElement<Geometry>::Next())
		{
			geometry->gridIndex = static_cast<int32>(geometryTable.size());
			geometryTable.push_back(geometry);
		}

		size_t count = geometryTable.size();
		filingTable.assign(count, Filing());
		stampTable.assign(count, 0);
		currentStamp = 0;
		everywhereList.clear();
		movedList.clear();
		rebuildPending = false;

		// Each holds every geometry at most once, so with room for all of them no query or move allocates.
		candidateList.reserve(count);
		everywhereList.reserve(count);
		movedList.reserve(count);

		// The grid spans the boxes as they are now; one that moves beyond it later is filed in its outer cells.
		float low[2] = {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
		float high[2] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
		for (const Geometry *geometry : geometryTable)
		{
			Point3D minimum, maximum;
			if ((geometry->GetWorldBounds(&minimum, &maximum)) && (std::isfinite(minimum.x + minimum.y + maximum.x + maximum.y)))
			{
				low[0] = std::fmin(low[0], minimum.x);
				low[1] = std::fmin(low[1], minimum.y);
				high[0] = std::fmax(high[0], maximum.x);
				high[1] = std::fmax(high[1], maximum.y);
			}
		}

		// With no finite box low is still above high; zero extents then give a grid of one cell.
		if (low[0] > high[0])
		{
			low[0] = low[1] = 0.0F;
			high[0] = high[1] = 0.0F;
		}

		float width = high[0] - low[0], depth = high[1] - low[1];
		// Boxes spanning 1000 by 300 give cells 1000 / 128 = 7.8125 wide, so 128 columns and 39
		// rows (38.4 rounded up).
		cellSize = std::fmax(kMinCellSize, std::fmax(width, depth) / static_cast<float>(kMaxCellsPerSide));
		// Finite bounds can lie further apart than a float can express; a finite size keeps the
		// inverse above zero.
		if (!std::isfinite(cellSize)) cellSize = std::numeric_limits<float>::max() / static_cast<float>(kMaxCellsPerSide);
		inverseCellSize = 1.0F / cellSize;
		originX = low[0];
		originY = low[1];
		auto cellCount = [this](float extent)
		{
			float cells = std::ceil(extent * inverseCellSize);
			return ((cells >= static_cast<float>(kMaxCellsPerSide)) ? kMaxCellsPerSide : std::max(static_cast<int32>(cells), 1));
		};

		columnCount = cellCount(width);
		rowCount = cellCount(depth);

		// The cells keep their room from earlier builds.
		cellTable.resize(static_cast<size_t>(columnCount * rowCount));
		for (std::vector<int32>& cell : cellTable) cell.clear();

		for (int32 index = 0; index < static_cast<int32>(count); index++) File(index);
	}

	void GeometryGrid::File(int32 index)
	{
		const Geometry *geometry = geometryTable[static_cast<size_t>(index)];
		Filing& filing = filingTable[static_cast<size_t>(index)];
		filing.moved = false;

		// Reading the bounds brings the world transform up to date, so the next move is reported.
		Point3D minimum, maximum;
		if ((!geometry->GetWorldBounds(&minimum, &maximum)) || (!std::isfinite(minimum.x + minimum.y + maximum.x + maximum.y)))
		{
			// An x2 below x1 leaves Unfile no cells to visit.
			filing.x2 = filing.y2 = -1;
			if (!filing.everywhere)
			{
				filing.everywhere = true;
				everywhereList.insert(std::lower_bound(everywhereList.begin(), everywhereList.end(), index), index);
			}

			return;
		}

		if (filing.everywhere)
		{
			filing.everywhere = false;
			// The search finds the index itself because everywhereList is kept sorted and the flag
			// says it is there.
			everywhereList.erase(std::lower_bound(everywhereList.begin(), everywhereList.end(), index));
		}

		filing.x1 = Column(minimum.x);
		filing.y1 = Row(minimum.y);
		filing.x2 = Column(maximum.x);
		filing.y2 = Row(maximum.y);
		for (int32 y = filing.y1; y <= filing.y2; y++)
		{
			for (int32 x = filing.x1; x <= filing.x2; x++) cellTable[static_cast<size_t>(y * columnCount + x)].push_back(index);
		}
	}

	void GeometryGrid::Unfile(int32 index)
	{
		const Filing& filing = filingTable[static_cast<size_t>(index)];
		for (int32 y = filing.y1; y <= filing.y2; y++)
		{
			for (int32 x = filing.x1; x <= filing.x2; x++)
			{
				std::vector<int32>& cell = cellTable[static_cast<size_t>(y * columnCount + x)];
				auto found = std::find(cell.begin(), cell.end(), index);
				// The last entry fills the gap, so a cell loses its list order; queries sort their
				// candidates for that reason.
				if (found != cell.end())
				{
					*found = cell.back();
					cell.pop_back();
				}
			}
		}
	}

	bool GeometryGrid::BeginQuery(const List<Geometry>& list)
	{
		if (rebuildPending)
		{
			Rebuild(list);
		}
		else
		{
			for (int32 index : movedList)
			{
				// Unfile reads the old cell range, which File overwrites, so it must come first.
				Unfile(index);
				File(index);
			}

			movedList.clear();
		}

		candidateList.clear();
		if (geometryTable.empty()) return (false);

		// When the counter wraps to 0, old stamps could match new queries, so all are cleared and
		// counting resumes at 1.
		if (++currentStamp == 0)
		{
			std::fill(stampTable.begin(), stampTable.end(), 0);
			currentStamp = 1;
		}

		return (true);
	}

	bool GeometryGrid::GatherSphere(const List<Geometry>& list, const Point3D& center, float reach, const std::vector<int32> **candidates)
	{
		if ((!std::isfinite(center.x + center.y + center.z)) || (!std::isfinite(reach))) return (false);

		*candidates = &candidateList;
		// An empty list is a full answer: true with no candidates, so the caller need not walk it.
		if (!BeginQuery(list)) return (true);

		double grown = std::fabs(static_cast<double>(reach)) + GetGridSlack(std::fabs(center.x) + std::fabs(center.y) + std::fabs(reach));
		int32 row1 = Row(center.y - grown), row2 = Row(center.y + grown);
		int32 column2 = Column(center.x + grown);
		// Height is not filed, so candidates may lie far above or below the sphere.
		for (int32 column = Column(center.x - grown); column <= column2; column++) TakeCells(column, row1, row2);

		for (int32 index : everywhereList) Take(index);
		std::sort(candidateList.begin(), candidateList.end());
		return (true);
	}
}
