"""Plane geometry for the map generator: Voronoi cells by half-plane clipping, polygon measures."""
import math


def clip_halfplane(poly, nx, ny, c):
    """Keep the part of convex polygon `poly` where nx*x + ny*y <= c."""
    out = []
    n = len(poly)
    for i in range(n):
        ax, ay = poly[i]
        bx, by = poly[(i + 1) % n]
        da = nx * ax + ny * ay - c
        db = nx * bx + ny * by - c
        if da <= 0:
            out.append((ax, ay))
        if (da < 0 < db) or (db < 0 < da):
            t = da / (da - db)
            out.append((ax + t * (bx - ax), ay + t * (by - ay)))
    return out


def voronoi_cell(i, sites, box):
    """Cell of sites[i] inside rectangle box = (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    poly = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    sx, sy = sites[i]
    order = sorted(range(len(sites)), key=lambda j: (sites[j][0] - sx) ** 2 + (sites[j][1] - sy) ** 2)
    for j in order:
        if j == i:
            continue
        tx, ty = sites[j]
        # Once the site is farther than twice the cell's reach, no later site can cut it.
        reach = max(math.hypot(px - sx, py - sy) for px, py in poly)
        if math.hypot(tx - sx, ty - sy) > 2 * reach:
            break
        nx, ny = tx - sx, ty - sy
        c = (tx * tx + ty * ty - sx * sx - sy * sy) / 2
        poly = clip_halfplane(poly, nx, ny, c)
        if len(poly) < 3:
            return []
    return poly


def area(poly):
    a = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % len(poly)]
        a += x0 * y1 - x1 * y0
    return a / 2


def centroid(poly):
    a = area(poly)
    if abs(a) < 1e-12:
        return poly[0]
    cx = cy = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % len(poly)]
        f = x0 * y1 - x1 * y0
        cx += (x0 + x1) * f
        cy += (y0 + y1) * f
    return (cx / (6 * a), cy / (6 * a))


def point_in_polygon(p, poly):
    x, y = p
    inside = False
    j = len(poly) - 1
    for i in range(len(poly)):
        xi, yi = poly[i]
        xj, yj = poly[j]
        if (yi > y) != (yj > y):
            xc = xi + (y - yi) * (xj - xi) / (yj - yi)
            if x < xc:
                inside = not inside
        j = i
    return inside


def seg_dist(p, a, b):
    px, py = p
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    l2 = dx * dx + dy * dy
    t = 0.0 if l2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / l2))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def boundary_dist(p, poly):
    return min(seg_dist(p, poly[i], poly[(i + 1) % len(poly)]) for i in range(len(poly)))


def signed_dist(p, poly):
    d = boundary_dist(p, poly)
    return d if point_in_polygon(p, poly) else -d


def _cross(o, a, b):
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])


def segments_cross(a, b, c, d):
    d1, d2 = _cross(c, d, a), _cross(c, d, b)
    d3, d4 = _cross(a, b, c), _cross(a, b, d)
    return ((d1 > 0 > d2) or (d1 < 0 < d2)) and ((d3 > 0 > d4) or (d3 < 0 < d4))


def self_intersects(poly):
    n = len(poly)
    for i in range(n):
        for j in range(i + 2, n):
            if i == 0 and j == n - 1:
                continue
            if segments_cross(poly[i], poly[i + 1], poly[j], poly[(j + 1) % n]):
                return True
    return False


def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)
