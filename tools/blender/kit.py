"""Building blocks for the model scripts: low-poly parts welded into one mesh per material set,
box-projected UVs in metres, materials on the shared textures, and the glb export.

Blender's frame is used while building (z up, a character faces -y, its left at +x); the glTF
exporter turns that into glTF's own frame (y up, facing +z, the character's left at +x).
"""

import json
import math
import os
import struct

import bmesh
import bpy
from mathutils import Matrix, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
TEXTURES = os.path.join(ROOT, "content", "textures")


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30
    _factors.clear()


# Base-colour factors by material name: the exporter writes a texture's tint only as a node
# setup it does not read, so the factor is patched into the file after export.
_factors = {}


def material(name, colour=(1, 1, 1), texture=None, normal=None, metallic=0.0, roughness=0.7,
             emissive=None, normal_strength=1.0):
    existing = bpy.data.materials.get(name)
    if existing:
        return existing
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    m.use_backface_culling = True
    nt = m.node_tree
    bsdf = nt.nodes["Principled BSDF"]
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    colour = tuple(linear(c) for c in colour)  # colours are written as sRGB, shaded linear
    rgba = colour + (1.0,)
    bsdf.inputs["Base Color"].default_value = rgba
    if texture:
        tex = nt.nodes.new("ShaderNodeTexImage")
        tex.image = image(texture)
        mul = nt.nodes.new("ShaderNodeMixRGB")
        mul.blend_type = "MULTIPLY"
        mul.inputs[0].default_value = 1.0
        mul.inputs[2].default_value = rgba
        nt.links.new(tex.outputs["Color"], mul.inputs[1])
        nt.links.new(mul.outputs["Color"], bsdf.inputs["Base Color"])
        _factors[name] = list(colour) + [1.0]
    if normal:
        ntex = nt.nodes.new("ShaderNodeTexImage")
        ntex.image = image(normal)
        ntex.image.colorspace_settings.name = "Non-Color"
        nmap = nt.nodes.new("ShaderNodeNormalMap")
        nmap.inputs["Strength"].default_value = normal_strength
        nt.links.new(ntex.outputs["Color"], nmap.inputs["Color"])
        nt.links.new(nmap.outputs["Normal"], bsdf.inputs["Normal"])
    if emissive:
        bsdf.inputs["Emission"].default_value = tuple(linear(c) for c in emissive) + (1.0,)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    return m


def linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def image(name):
    path = os.path.join(TEXTURES, name + ".png")
    img = bpy.data.images.get(name + ".png")
    if img is None:
        img = bpy.data.images.load(path)
    return img


class Builder:
    """Collects parts into one bmesh; each part has a material and, for characters, a bone."""

    def __init__(self, name, uv_scale=1.0):
        self.name = name
        self.bm = bmesh.new()
        self.uv = self.bm.loops.layers.uv.verify()
        self.deform = self.bm.verts.layers.deform.verify()
        self.materials = []
        self.bones = []
        self.uv_scale = uv_scale

    def _mat_index(self, mat):
        if mat not in self.materials:
            self.materials.append(mat)
        return self.materials.index(mat)

    def _finish(self, verts, mat, bone, uv_scale):
        faces = {f for v in verts for f in v.link_faces}
        index = self._mat_index(mat)
        scale = uv_scale if uv_scale is not None else self.uv_scale
        for f in faces:
            f.material_index = index
            n = f.normal
            ax = max(range(3), key=lambda i: abs(n[i]))
            a, b = [(1, 2), (0, 2), (0, 1)][ax]
            for loop in f.loops:
                co = loop.vert.co
                loop[self.uv].uv = (co[a] * scale, co[b] * scale)
        if bone is not None:
            if bone not in self.bones:
                self.bones.append(bone)
            gi = self.bones.index(bone)
            for v in verts:
                v[self.deform][gi] = 1.0

    def box(self, size, at, mat, bone=None, bevel=0.0, rot=None, uv_scale=None):
        """An axis-aligned box of `size` centred on `at`, optionally bevelled and rotated
        (euler degrees about its centre)."""
        before = set(self.bm.verts)
        res = bmesh.ops.create_cube(self.bm, size=1.0)
        verts = res["verts"]
        m = Matrix.Translation(Vector(at))
        if rot:
            m = m @ euler_matrix(rot)
        m = m @ Matrix.Diagonal(Vector(size).to_4d())
        bmesh.ops.transform(self.bm, matrix=m, verts=verts)
        if bevel > 0:
            edges = edges_of(self.bm, verts)
            bmesh.ops.bevel(self.bm, geom=edges + verts, offset=bevel, segments=1,
                            affect="EDGES", profile=0.5)
            verts = [v for v in self.bm.verts if v not in before]
        bmesh.ops.recalc_face_normals(self.bm, faces=faces_of(self.bm, verts))
        self._finish(verts, mat, bone, uv_scale)
        return verts

    def beam(self, p0, p1, width, depth, mat, bone=None, pad=0.0):
        """A box from p0 to p1 (its length along the segment), `pad` longer at each end."""
        p0, p1 = Vector(p0), Vector(p1)
        d = p1 - p0
        length = d.length + 2 * pad
        res = bmesh.ops.create_cube(self.bm, size=1.0)
        verts = res["verts"]
        rot = Vector((0, 0, 1)).rotation_difference(d.normalized()).to_matrix().to_4x4()
        m = Matrix.Translation((p0 + p1) / 2) @ rot @ Matrix.Diagonal(Vector((width, depth, length, 1)))
        bmesh.ops.transform(self.bm, matrix=m, verts=verts)
        bmesh.ops.recalc_face_normals(self.bm, faces=faces_of(self.bm, verts))
        self._finish(verts, mat, bone, None)
        return verts

    def cylinder(self, radius, length, at, mat, bone=None, axis="z", segments=10, radius2=None,
                 uv_scale=None):
        """A capped cylinder (or cone with radius2) centred on `at` along an axis."""
        res = bmesh.ops.create_cone(self.bm, cap_ends=True, cap_tris=False, segments=segments,
                                    radius1=radius, radius2=radius if radius2 is None else radius2,
                                    depth=length)
        verts = res["verts"]
        rot = {"z": Matrix(), "x": Matrix.Rotation(math.pi / 2, 4, "Y"),
               "y": Matrix.Rotation(math.pi / 2, 4, "X")}[axis]
        bmesh.ops.transform(self.bm, matrix=Matrix.Translation(Vector(at)) @ rot, verts=verts)
        bmesh.ops.recalc_face_normals(self.bm, faces=faces_of(self.bm, verts))
        self._finish(verts, mat, bone, uv_scale)
        return verts

    def sphere(self, radius, at, mat, bone=None, segments=10, rings=6, scale=(1, 1, 1)):
        # Built by hand: Blender's own sphere comes out in a different face order each run.
        m = Matrix.Translation(Vector(at)) @ Matrix.Diagonal(Vector(scale).to_4d())
        bottom = self.bm.verts.new(m @ Vector((0, 0, -radius)))
        top = self.bm.verts.new(m @ Vector((0, 0, radius)))
        bands = []
        for r in range(1, rings):
            a = math.pi * r / rings - math.pi / 2
            bands.append([self.bm.verts.new(m @ Vector((math.cos(a) * math.cos(2 * math.pi * i / segments) * radius,
                                                         math.cos(a) * math.sin(2 * math.pi * i / segments) * radius,
                                                         math.sin(a) * radius)))
                          for i in range(segments)])
        for i in range(segments):
            j = (i + 1) % segments
            self.bm.faces.new((bottom, bands[0][j], bands[0][i]))
            self.bm.faces.new((top, bands[-1][i], bands[-1][j]))
            for lo, hi in zip(bands, bands[1:]):
                self.bm.faces.new((lo[i], lo[j], hi[j], hi[i]))
        verts = [bottom, top] + [v for band in bands for v in band]
        bmesh.ops.recalc_face_normals(self.bm, faces=faces_of(self.bm, verts))
        self._finish(verts, mat, bone, None)
        return verts

    def wedge(self, size, at, mat, bone=None):
        """A ramp: full height at +y, zero at -y (Blender's frame), so it rises toward the back."""
        sx, sy, sz = size
        x0, y0, z0 = at[0] - sx / 2, at[1] - sy / 2, at[2] - sz / 2
        pts = [(x0, y0, z0), (x0 + sx, y0, z0), (x0 + sx, y0 + sy, z0), (x0, y0 + sy, z0),
               (x0, y0 + sy, z0 + sz), (x0 + sx, y0 + sy, z0 + sz)]
        vs = [self.bm.verts.new(p) for p in pts]
        for idx in ((0, 3, 2, 1), (0, 1, 5, 4), (0, 4, 3), (1, 2, 5), (2, 3, 4, 5)):
            self.bm.faces.new([vs[i] for i in idx])
        bmesh.ops.recalc_face_normals(self.bm, faces=faces_of(self.bm, vs))
        self._finish(vs, mat, bone, None)
        return vs

    def make(self, parent=None):
        mesh = bpy.data.meshes.new(self.name)
        bmesh.ops.remove_doubles(self.bm, verts=self.bm.verts, dist=1e-5)
        # Triangles made here with fixed rules: the "beauty" split picks among equal diagonals
        # (a cylinder's round cap) in no set order, and the file would change from run to run.
        bmesh.ops.triangulate(self.bm, faces=list(self.bm.faces), quad_method="FIXED",
                              ngon_method="EAR_CLIP")
        self.bm.to_mesh(mesh)
        self.bm.free()
        for m in self.materials:
            mesh.materials.append(m)
        for p in mesh.polygons:
            p.use_smooth = False
        ob = bpy.data.objects.new(self.name, mesh)
        bpy.context.scene.collection.objects.link(ob)
        for b in self.bones:
            ob.vertex_groups.new(name=b)
        if parent is not None:
            ob.parent = parent
            mod = ob.modifiers.new("Armature", "ARMATURE")
            mod.object = parent
        return ob


# Sets of mesh elements iterate in memory order; sorted by index, every run builds the same mesh
# (and writes the same file).
def faces_of(bm, verts):
    bm.faces.index_update()
    return sorted({f for v in verts for f in v.link_faces}, key=lambda f: f.index)


def edges_of(bm, verts):
    bm.edges.index_update()
    return sorted({e for v in verts for e in v.link_edges}, key=lambda e: e.index)


def euler_matrix(rot):
    from mathutils import Euler
    return Euler([math.radians(a) for a in rot], "XYZ").to_matrix().to_4x4()


def export(path, animations=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    kwargs = dict(filepath=path, export_format="GLB", export_yup=True, export_apply=False,
                  export_texcoords=True, export_normals=True, export_tangents=False,
                  export_materials="EXPORT", export_colors=False, export_cameras=False,
                  export_lights=False, export_extras=False, export_image_format="AUTO")
    if animations:
        kwargs.update(export_animations=True, export_skins=True, export_frame_range=False,
                      export_force_sampling=False, export_nla_strips=True,
                      export_anim_single_armature=True, export_optimize_animation_size=True,
                      export_def_bones=False, export_all_influences=False)
    else:
        kwargs.update(export_animations=False, export_skins=False)
    bpy.ops.export_scene.gltf(**kwargs)
    patch(path)


def patch(path):
    """Writes the base-colour tints into the file and makes materials single-sided."""
    with open(path, "rb") as f:
        data = f.read()
    magic, version, _ = struct.unpack("<III", data[:12])
    jlen, jtype = struct.unpack("<II", data[12:20])
    doc = json.loads(data[20:20 + jlen])
    rest = data[20 + jlen:]
    for m in doc.get("materials", []):
        m.pop("doubleSided", None)
        if m.get("name") in _factors:
            m.setdefault("pbrMetallicRoughness", {})["baseColorFactor"] = _factors[m["name"]]
    body = json.dumps(doc, separators=(",", ":")).encode()
    body += b" " * (-len(body) % 4)
    out = struct.pack("<II", len(body), jtype) + body + rest
    with open(path, "wb") as f:
        f.write(struct.pack("<III", magic, version, 12 + len(out)) + out)
