import { useLayoutEffect, useRef, type RefObject } from "react";

/**
 * Reports an element's window box on layout and whenever `version` changes
 * (a drag started or ended, the sidebar scrolled), and `release` on unmount.
 */
export function useRowGeometry<E extends HTMLElement>(
  report: (box: DOMRect) => void,
  release: () => void,
  version: number,
): RefObject<E> {
  const element = useRef<E>(null);
  const latest = useRef({ report, release });
  useLayoutEffect(() => {
    latest.current = { report, release };
  });
  useLayoutEffect(() => {
    if (element.current) latest.current.report(element.current.getBoundingClientRect());
  }, [version]);
  useLayoutEffect(() => () => latest.current.release(), []);
  return element;
}
