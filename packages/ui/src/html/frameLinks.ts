export interface FrameLinkClick {
  href: string;
  visibleText: string;
}

function scrollToFragment(doc: Document, fragment: string): void {
  let name = fragment;
  try {
    name = decodeURIComponent(fragment);
  } catch {
    name = fragment;
  }
  const target =
    (name && (doc.getElementById(name) ?? doc.getElementsByName(name)[0])) || doc.documentElement;
  target.scrollIntoView?.();
}

/**
 * Link clicks in the frame handed to the page: the frame runs no script,
 * so the page listens on its document. Same-document anchors ("#top")
 * scroll within the body and never leave it.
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
  const root = doc.documentElement;
  const listener = (event: MouseEvent) => {
    if (event.type === "auxclick" && event.button !== 1) return;
    // Nodes of the frame belong to its own realm: `instanceof Element` of the page never matches them.
    const anchor = event.composedPath().find((node): node is HTMLAnchorElement | HTMLAreaElement => {
      const element = node as Element;
      return (
        element.nodeType === 1 &&
        (element.localName === "a" || element.localName === "area") &&
        element.hasAttribute("href")
      );
    });
    if (!anchor) return;
    const href = anchor.getAttribute("href") ?? "";
    if (href === "") return;
    if (href.startsWith("#")) {
      // A srcdoc document resolves "#x" against the page's address, so the browser would load the page
      // itself into the frame: scroll to the target here instead.
      event.preventDefault();
      scrollToFragment(doc, href.slice(1));
      return;
    }
    if (!onLinkClick) return;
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
