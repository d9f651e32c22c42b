import { useLayoutEffect, useRef, type RefObject } from "react";

/**
 * Reports an element's window box once it is laid out and whenever `version`
 * changes (a drag started or ended, the sidebar scrolled), and `release` on
 * unmount.
 *
 * The first box comes from an intersection observer, which hands over the box
 * of the browser's own next layout pass: reading it in the commit would force
 * a layout of the whole first screen inside the render task (a sidebar mounts
 * dozens of rows at once). Later boxes are read at once, since a drag hit-tests
 * them straight after the bump.
 */
export function useRowGeometry<E extends HTMLElement>(
  report: (box: DOMRect) => void,
  release: () => void,
  version: number,
): RefObject<E> {
  const element = useRef<E>(null);
  const latest = useRef({ report, release });
  const firstVersion = useRef(version);
  useLayoutEffect(() => {
    latest.current = { report, release };
  });
  useLayoutEffect(() => {
    const node = element.current;
    if (!node) return undefined;
    if (version !== firstVersion.current || typeof IntersectionObserver !== "function") {
      latest.current.report(node.getBoundingClientRect());
      return undefined;
    }
    const observer = new IntersectionObserver((entries) => {
      const last = entries.at(-1);
      if (!last) return;
      observer.disconnect();
      latest.current.report(last.boundingClientRect);
    });
    observer.observe(node);
    return () => observer.disconnect();
  }, [version]);
  useLayoutEffect(() => () => latest.current.release(), []);
  return element;
}
