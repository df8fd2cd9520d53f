#pragma once

#include "core/C4Types.h"

namespace C4
{
	template <class T> class List;

	// An element of one intrusive List<T>; it unlinks itself when destroyed.
	// A class in several lists derives from ListElement once per list, each with a different T.
	template <class T> class ListElement
	{
		friend class List<T>;

		private:

			T *prevListElement = nullptr;
			T *nextListElement = nullptr;
			List<T> *owningList = nullptr;

		protected:

			ListElement() = default;

		public:

			ListElement(const ListElement&) = delete;
			ListElement& operator =(const ListElement&) = delete;

			virtual ~ListElement();

			T *Previous() const { return (prevListElement); }
			T *Next() const { return (nextListElement); }
			List<T> *GetOwningList() const { return (owningList); }

			// Removes the element from its list, if it is in one.
			void Detach();
	};

	// An intrusive doubly linked list that does not own its elements unless Purge is called.
	template <class T> class List
	{
		private:

			T *firstListElement = nullptr;
			T *lastListElement = nullptr;
			int32 elementCount = 0;

			static ListElement<T> *Element(T *t) { return (static_cast<ListElement<T> *>(t)); }

		public:

			List() = default;
			List(const List&) = delete;
			List& operator =(const List&) = delete;
			~List() { RemoveAll(); }

			T *First() const { return (firstListElement); }
			T *Last() const { return (lastListElement); }
			bool Empty() const { return (firstListElement == nullptr); }
			int32 GetElementCount() const { return (elementCount); }

			T *operator [](int32 index) const
			{
				T *element = firstListElement;
				while ((element) && (index > 0)) { element = Element(element)->nextListElement; index--; }
				return (element);
			}

			bool Member(const T *t) const { return (static_cast<const ListElement<T> *>(t)->owningList == this); }

			// Appends at the tail, first removing the element from any list it is in.
			void Append(T *t)
			{
				ListElement<T> *e = Element(t);
				if (e->owningList) e->owningList->Remove(t);
				e->owningList = this;
				e->prevListElement = lastListElement;
				e->nextListElement = nullptr;
				if (lastListElement) Element(lastListElement)->nextListElement = t;
				else firstListElement = t;
				lastListElement = t;
				elementCount++;
			}

			void Prepend(T *t)
			{
				ListElement<T> *e = Element(t);
				if (e->owningList) e->owningList->Remove(t);
				e->owningList = this;
				e->prevListElement = nullptr;
				e->nextListElement = firstListElement;
				if (firstListElement) Element(firstListElement)->prevListElement = t;
				else lastListElement = t;
				firstListElement = t;
				elementCount++;
			}

			// Inserts t after the member 'after'.
			void InsertAfter(T *t, T *after)
			{
				if (!after) { Prepend(t); return; }
				ListElement<T> *e = Element(t);
				if (e->owningList) e->owningList->Remove(t);
				ListElement<T> *a = Element(after);
				e->owningList = this;
				e->prevListElement = after;
				e->nextListElement = a->nextListElement;
				if (a->nextListElement) Element(a->nextListElement)->prevListElement = t;
				else lastListElement = t;
				a->nextListElement = t;
				elementCount++;
			}

			void Remove(T *t)
			{
				ListElement<T> *e = Element(t);
				if (e->owningList != this) return;
				if (e->prevListElement) Element(e->prevListElement)->nextListElement = e->nextListElement;
				else firstListElement = e->nextListElement;
				if (e->nextListElement) Element(e->nextListElement)->prevListElement = e->prevListElement;
				else lastListElement = e->prevListElement;
				e->prevListElement = e->nextListElement = nullptr;
				e->owningList = nullptr;
				elementCount--;
			}

			void RemoveAll()
			{
				while (firstListElement) Remove(firstListElement);
			}

			// Deletes every element.
			void Purge()
			{
				while (firstListElement) delete firstListElement;
			}
	};

	// By now the T part is gone, so only the address of the element is used, never its dynamic type.
	template <class T> __attribute__((no_sanitize("vptr"))) ListElement<T>::~ListElement()
	{
		if (owningList) owningList->Remove(static_cast<T *>(this));
	}

	template <class T> void ListElement<T>::Detach()
	{
		if (owningList) owningList->Remove(static_cast<T *>(this));
	}

	class LinkTarget;

	// The untyped part of a Link; a target keeps its links in a chain and clears them when it dies.
	class LinkBase
	{
		friend class LinkTarget;

		protected:

			LinkTarget *linkTarget = nullptr;
			LinkBase *prevLink = nullptr;
			LinkBase *nextLink = nullptr;

			void Attach(LinkTarget *target);
			void Release();

			LinkBase() = default;
			~LinkBase() { Release(); }
	};

	// Base of everything a Link may point at.
	class LinkTarget
	{
		friend class LinkBase;

		private:

			LinkBase *firstLink = nullptr;

		protected:

			LinkTarget() = default;
			LinkTarget(const LinkTarget&) {}
			LinkTarget& operator =(const LinkTarget&) { return (*this); }

		public:

			virtual ~LinkTarget()
			{
				while (firstLink) firstLink->Release();
			}
	};

	// A link may live on the stack while its target keeps it in its chain; it leaves the chain when it goes out of
	// scope, which GCC's dangling-pointer analysis cannot see.
	#if defined(__GNUC__) && !defined(__clang__) && (__GNUC__ >= 12)
		#pragma GCC diagnostic push
		#pragma GCC diagnostic ignored "-Wdangling-pointer"
	#endif

	inline void LinkBase::Attach(LinkTarget *target)
	{
		if (target == linkTarget) return;
		Release();
		if (target)
		{
			linkTarget = target;
			prevLink = nullptr;
			nextLink = target->firstLink;
			if (nextLink) nextLink->prevLink = this;
			target->firstLink = this;
		}
	}

	inline void LinkBase::Release()
	{
		if (linkTarget)
		{
			if (prevLink) prevLink->nextLink = nextLink;
			else linkTarget->firstLink = nextLink;
			if (nextLink) nextLink->prevLink = prevLink;
			linkTarget = nullptr;
			prevLink = nextLink = nullptr;
		}
	}

	#if defined(__GNUC__) && !defined(__clang__) && (__GNUC__ >= 12)
		#pragma GCC diagnostic pop
	#endif

	// A pointer that becomes null when its target (a LinkTarget) is destroyed.
	template <class T> class Link : public LinkBase
	{
		private:

			T *pointer = nullptr;

		public:

			Link() = default;
			Link(T *t) { *this = t; }
			// A copy links to what the source links to now, never to a target that has gone since the source was set.
			Link(const Link& l) : LinkBase() { *this = l.GetTarget(); }
			~Link() = default;

			Link& operator =(T *t)
			{
				pointer = t;
				Attach(t);
				if (!t) Release();
				return (*this);
			}

			Link& operator =(const Link& l) { return (*this = l.GetTarget()); }

			T *GetTarget() const { return (linkTarget ? pointer : nullptr); }
			operator T *() const { return (GetTarget()); }
			T *operator ->() const { return (GetTarget()); }
	};

	// Records the one object of a class in a module-wide pointer from construction to destruction.
	// List it as the first base, so the pointer is set before the other bases are built and cleared after they are gone.
	template <class T> class Singleton
	{
		private:

			T *&instancePointer;

		protected:

			// The derived object is not built yet, so its dynamic type cannot be checked; the address is all that is taken.
			__attribute__((no_sanitize("vptr"))) explicit Singleton(T *&pointer) : instancePointer(pointer) { pointer = static_cast<T *>(this); }
			~Singleton() { instancePointer = nullptr; }

		public:

			Singleton(const Singleton&) = delete;
			Singleton& operator =(const Singleton&) = delete;
	};
}
