export interface FrameLinkClick {
  href: string;
  visibleText: string;
}

/**
 * Link clicks in the frame handed to the page: the frame runs no script,
 * so the page listens on its document. Same-document anchors ("#top") stay
 * the frame's own.
 */
export function interceptFrameLinks(
  doc: Document,
  onLinkClick?: (click: FrameLinkClick) => void,
): () => void {
  const links = doc.querySelectorAll("a, area");
  for (const link of links) {
    link.setAttribute("rel", "noopener noreferrer");
    if (!onLinkClick) link.setAttribute("target", "_blank");
  }
  if (!onLinkClick) return () => undefined;
  const root = doc.documentElement;
  const listener = (event: MouseEvent) => {
    if (event.type === "auxclick" && event.button !== 1) return;
    const anchor = event
      .composedPath()
      .find(
        (node): node is HTMLAnchorElement | HTMLAreaElement =>
          node instanceof Element &&
          (node.localName === "a" || node.localName === "area") &&
          node.hasAttribute("href"),
      );
    if (!anchor) return;
    const href = anchor.getAttribute("href") ?? "";
    if (href === "" || href.startsWith("#")) return;
    event.preventDefault();
    event.stopPropagation();
    onLinkClick({ href, visibleText: (anchor.textContent ?? "").trim() });
  };
  root.addEventListener("click", listener, true);
  // A middle click or a modified click would open a window of its own.
  root.addEventListener("auxclick", listener, true);
  return () => {
    root.removeEventListener("click", listener, true);
    root.removeEventListener("auxclick", listener, true);
  };
}
